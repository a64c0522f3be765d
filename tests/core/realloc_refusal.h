// Realloc refusal: a stand-in for memory running out. While a refusal
// lives, every realloc of its size or more fails, on every thread, as it
// would when the system has no more memory to give; the text buffers that
// tables are formatted in grow with realloc. Not in the sanitizer builds
// (address, thread), whose allocators must see every call.
#pragma once

#include <cstddef>

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define NP_REALLOC_REFUSAL 1

class NPreallocRefusal {
public:
    explicit NPreallocRefusal(size_t from);
    ~NPreallocRefusal();
    NPreallocRefusal(const NPreallocRefusal&) = delete;
    NPreallocRefusal& operator=(const NPreallocRefusal&) = delete;
};
#endif

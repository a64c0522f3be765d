// Realloc refusal: this test program's realloc, which passes every call on
// to the C library's own unless a refusal is in force.
#include "core/realloc_refusal.h"

#ifdef NP_REALLOC_REFUSAL
#include <atomic>
#include <cstdint>

extern "C" void* __libc_realloc(void* block, size_t size);

namespace {
std::atomic<size_t> g_refused_from{SIZE_MAX};
}  // namespace

extern "C" void* realloc(void* block, size_t size) {
    if (size >= g_refused_from.load(std::memory_order_relaxed)) return nullptr;
    return __libc_realloc(block, size);
}

NPreallocRefusal::NPreallocRefusal(size_t from) { g_refused_from.store(from); }
NPreallocRefusal::~NPreallocRefusal() { g_refused_from.store(SIZE_MAX); }
#endif

// Big blocks: memory for the large, short-lived arrays of a data import (the
// table's text and cells, per-row values), mapped in 2 MB-aligned blocks and
// marked for huge pages, so a table of many megabytes is touched in a few
// hundred faults instead of thousands. Small requests use the heap.
#pragma once

#include <cstddef>
#include <new>

// Returns at least `bytes` of zero-filled memory; none when it cannot be had.
void* npBigBlockTake(size_t bytes);
// Gives back a block from npBigBlockTake of that many bytes.
void npBigBlockGive(void* block, size_t bytes);

// An allocator for std::vector that takes its storage from big blocks.
template <typename T>
struct NPbigAllocator {
    using value_type = T;
    NPbigAllocator() = default;
    template <typename U>
    NPbigAllocator(const NPbigAllocator<U>&) {}
    T* allocate(size_t n) {
        void* block = npBigBlockTake(n * sizeof(T));
        if (!block) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) { npBigBlockGive(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const NPbigAllocator<U>&) const {
        return true;
    }
};

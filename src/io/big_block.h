// Big blocks: memory for the large, short-lived arrays of a data import (the
// table's text and cells, per-row values), mapped in 2 MB-aligned blocks and
// marked for huge pages, so a table of many megabytes is touched in a few
// hundred faults instead of thousands; a block of several huge pages has
// them faulted in on a few threads at once. Small requests use the heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Returns at least `bytes` of zero-filled memory; none when it cannot be had.
void* npBigBlockTake(size_t bytes);
// Gives back a block from npBigBlockTake of that many bytes.
void npBigBlockGive(void* block, size_t bytes);

// An allocator for std::vector that takes its storage from big blocks. An
// element made without a value (resize) is left as the block holds it, so
// the memory is not written twice: zero in storage fresh from the block,
// the old value in storage a shrink left behind.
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
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const NPbigAllocator<U>&) const {
        return true;
    }
};

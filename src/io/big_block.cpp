// Big blocks: anonymous mappings rounded up to whole 2 MB pages and marked
// MADV_HUGEPAGE (a hint: without huge pages they are ordinary pages). The
// pages of a block of several are faulted in with MADV_POPULATE_WRITE, a
// share of them per thread: the kernel's zeroing of fresh pages, not the
// copying into them, is most of what filling a block costs.
#include "io/big_block.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "platform/parallel.h"

namespace {

constexpr size_t kNPhugePage = size_t{2} << 20;
// Below this the heap is as good and wastes less.
constexpr size_t kNPbigBlockMin = size_t{1} << 20;

size_t rounded(size_t bytes) { return (bytes + kNPhugePage - 1) / kNPhugePage * kNPhugePage; }

// A thread pays from a few huge pages on.
constexpr size_t kNPfaultShare = 2 * kNPhugePage;

// Faults the block's pages in, a huge page per task; a kernel without
// MADV_POPULATE_WRITE leaves the faults to the first writes.
void faultIn(char* block, size_t length) {
    const size_t pages = length / kNPhugePage;
    const int threads = npParallelThreadsFor(length, kNPfaultShare);
    if (threads <= 1) return;
    npParallelRun(static_cast<int>(pages), threads, [&](int page) {
        madvise(block + static_cast<size_t>(page) * kNPhugePage, kNPhugePage, MADV_POPULATE_WRITE);
    });
}

}  // namespace

void* npBigBlockTake(size_t bytes) {
    if (bytes < kNPbigBlockMin) return std::calloc(bytes > 0 ? bytes : 1, 1);
    // One huge page more than asked, so an aligned start can be cut from it.
    const size_t length = rounded(bytes) + kNPhugePage;
    void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(map);
    char* const aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kNPhugePage - 1) / kNPhugePage * kNPhugePage);
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* const end = start + length;
    char* const kept_end = aligned + rounded(bytes);
    if (end > kept_end) munmap(kept_end, static_cast<size_t>(end - kept_end));
    madvise(aligned, rounded(bytes), MADV_HUGEPAGE);
    faultIn(aligned, rounded(bytes));
    return aligned;
}

void npBigBlockGive(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < kNPbigBlockMin) {
        std::free(block);
        return;
    }
    munmap(block, rounded(bytes));
}

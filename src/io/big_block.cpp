// Big blocks: fresh huge pages (platform/huge_pages), a block rounded up to
// whole 2 MB pages. The pages of a block of several are faulted in with
// MADV_POPULATE_WRITE, a share of them per thread: the kernel's zeroing of
// fresh pages, not the copying into them, is most of what filling a block
// costs. A block given back becomes spare pages while those are kept.
#include "io/big_block.h"

#include <sys/mman.h>

#include <cstdlib>

#include "platform/huge_pages.h"
#include "platform/parallel.h"

namespace {

// Below this the heap is as good and wastes less.
constexpr size_t kNPbigBlockMin = size_t{1} << 20;

size_t rounded(size_t bytes) { return (bytes + kNPhugePageBytes - 1) / kNPhugePageBytes * kNPhugePageBytes; }

// A thread pays from a few huge pages on.
constexpr size_t kNPfaultShare = 2 * kNPhugePageBytes;

// Faults the block's pages in, a huge page per task; a kernel without
// MADV_POPULATE_WRITE leaves the faults to the first writes.
void faultIn(char* block, size_t length) {
    const size_t pages = length / kNPhugePageBytes;
    const int threads = npParallelThreadsFor(length, kNPfaultShare);
    if (threads <= 1) return;
    npParallelRunKept(static_cast<int>(pages), threads, [&](int page) {
        madvise(block + static_cast<size_t>(page) * kNPhugePageBytes, kNPhugePageBytes, MADV_POPULATE_WRITE);
    });
}

}  // namespace

void* npBigBlockTake(size_t bytes) {
    if (bytes < kNPbigBlockMin) return std::calloc(bytes > 0 ? bytes : 1, 1);
    char* const aligned = static_cast<char*>(npHugePagesMap(rounded(bytes) / kNPhugePageBytes));
    if (!aligned) return nullptr;
    faultIn(aligned, rounded(bytes));
    return aligned;
}

void npBigBlockGive(void* block, size_t bytes) {
    if (!block) return;
    if (bytes < kNPbigBlockMin) {
        std::free(block);
        return;
    }
    npHugePagesGive(block, rounded(bytes) / kNPhugePageBytes);
}

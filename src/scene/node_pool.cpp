// Node pool: blocks of kNPpoolBlockNodes records, each with a bitmap of the
// places in use. Blocks are kept in address order and a record always takes
// the lowest free place, so memory stays packed as nodes come and go; a
// block left empty is released, except the last one. Each block fills one
// 2 MB page where the system gives huge pages (madvise), so a walk over a
// full store needs some fifty address translations rather than tens of
// thousands. Free places are poisoned for the address sanitizer, so a record
// used after deletion is still reported. A reservation adds the blocks a
// known number of records will need and faults their pages in on several
// threads, so a large import does not zero pages one fault at a time.
//
// The pool is process-wide on purpose: it is the records' allocator, as
// malloc is the system's, shared by every store of the process, and records
// may be given back while the process ends, after any state record is gone.
#include "scene/node_pool.h"

#include <sanitizer/asan_interface.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/parallel.h"

namespace {

constexpr int kNPpoolBlockWords = kNPpoolBlockNodes / 64;

struct NPpoolBlock {
    NPnode* records;                     // kNPpoolBlockNodes of them
    uint64_t in_use[kNPpoolBlockWords];  // bit k of word w: place 64 w + k
    int live;
    int open_word;  // no word before this one has a free place
};

struct NPpool {
    std::vector<NPpoolBlock> blocks;  // by address of `records`
    size_t first_open = 0;            // no block before this one has a free place
    int live = 0;
};

// Never destroyed: records may be given back while the process ends.
NPpool& recordPool() {
    static NPpool& pool = *new NPpool;
    return pool;
}

bool blockFull(const NPpoolBlock& block) { return block.live == kNPpoolBlockNodes; }

// The block whose records hold `node`; blocks.size() when none does.
size_t blockOf(const NPpool& pool, const NPnode* node) {
    const auto after = std::upper_bound(pool.blocks.begin(), pool.blocks.end(), node,
                                        [](const NPnode* n, const NPpoolBlock& b) { return n < b.records; });
    if (after == pool.blocks.begin()) return pool.blocks.size();
    const size_t index = static_cast<size_t>(after - pool.blocks.begin()) - 1;
    const NPnode* first = pool.blocks[index].records;
    return node < first + kNPpoolBlockNodes ? index : pool.blocks.size();
}

// kNPpoolBlockBytes of memory aligned to their size, as a huge page can be;
// none when memory runs out. The block is a heap allocation, so a leak
// checker still follows the references that records hold.
void* blockAllocate() {
    void* block = std::aligned_alloc(kNPpoolBlockBytes, kNPpoolBlockBytes);
    if (block) madvise(block, kNPpoolBlockBytes, MADV_HUGEPAGE);  // a hint: plain pages serve as well
    return block;
}

// Adds an empty block in its address place; false when memory runs out.
bool blockAdd(NPpool& pool, NPnode** added = nullptr) {
    static_assert(sizeof(NPnode) * kNPpoolBlockNodes <= kNPpoolBlockBytes);
    auto* records = static_cast<NPnode*>(blockAllocate());
    if (!records) return false;
    ASAN_POISON_MEMORY_REGION(records, kNPpoolBlockBytes);
    NPpoolBlock block{records, {}, 0, 0};
    const auto at = std::upper_bound(pool.blocks.begin(), pool.blocks.end(), block,
                                     [](const NPpoolBlock& a, const NPpoolBlock& b) { return a.records < b.records; });
    const size_t index = static_cast<size_t>(at - pool.blocks.begin());
    try {
        pool.blocks.insert(at, block);
    } catch (const std::bad_alloc&) {
        ASAN_UNPOISON_MEMORY_REGION(records, kNPpoolBlockBytes);
        std::free(records);
        return false;
    }
    pool.first_open = std::min(pool.first_open, index);
    if (added) *added = records;
    return true;
}

// Faults in a block's pages without reading or writing them from here, so
// poisoned places stay untouched; a kernel without MADV_POPULATE_WRITE
// leaves the faults to the records' first use.
void blockFaultIn(NPnode* records) { madvise(records, kNPpoolBlockBytes, MADV_POPULATE_WRITE); }

}  // namespace

bool npNodePoolReserve(int count) {
    NPpool& pool = recordPool();
    long free_places = 0;
    for (size_t b = pool.first_open; b < pool.blocks.size(); ++b) free_places += kNPpoolBlockNodes - pool.blocks[b].live;
    std::vector<NPnode*> added;
    bool ok = true;
    for (; free_places < count; free_places += kNPpoolBlockNodes) {
        NPnode* records = nullptr;
        if (!blockAdd(pool, &records)) {
            ok = false;
            break;
        }
        added.push_back(records);
    }
    // Each block is one huge page: one block is the smallest share of work.
    const int threads = npParallelThreadsFor(added.size(), 1);
    npParallelRun(static_cast<int>(added.size()), threads, [&](int b) { blockFaultIn(added[static_cast<size_t>(b)]); });
    return ok;
}

NPnode* npNodePoolTake() {
    NPpool& pool = recordPool();
    while (pool.first_open < pool.blocks.size() && blockFull(pool.blocks[pool.first_open])) ++pool.first_open;
    // Every block is full here: blockAdd points first_open at the new one.
    if (pool.first_open == pool.blocks.size() && !blockAdd(pool)) return nullptr;

    NPpoolBlock& block = pool.blocks[pool.first_open];
    int word = block.open_word;
    while (block.in_use[word] == ~uint64_t{0}) ++word;
    block.open_word = word;
    const int bit = __builtin_ctzll(~block.in_use[word]);
    block.in_use[word] |= uint64_t{1} << bit;
    block.live += 1;
    pool.live += 1;
    NPnode* node = block.records + word * 64 + bit;
    ASAN_UNPOISON_MEMORY_REGION(node, sizeof(NPnode));
    return node;
}

int npNodePoolTakeMany(int count, NPnode** out) {
    NPpool& pool = recordPool();
    int taken = 0;
    while (taken < count) {
        while (pool.first_open < pool.blocks.size() && blockFull(pool.blocks[pool.first_open])) ++pool.first_open;
        if (pool.first_open == pool.blocks.size() && !blockAdd(pool)) break;
        // The block's free places, lowest first, a word at a time.
        NPpoolBlock& block = pool.blocks[pool.first_open];
        for (int word = block.open_word; word < kNPpoolBlockWords && taken < count; ++word) {
            for (uint64_t free_places = ~block.in_use[word]; free_places != 0 && taken < count;
                 free_places &= free_places - 1) {
                const int bit = __builtin_ctzll(free_places);
                block.in_use[word] |= uint64_t{1} << bit;
                block.live += 1;
                pool.live += 1;
                NPnode* node = block.records + word * 64 + bit;
                ASAN_UNPOISON_MEMORY_REGION(node, sizeof(NPnode));
                out[taken++] = node;
            }
        }
        while (block.open_word < kNPpoolBlockWords - 1 && block.in_use[block.open_word] == ~uint64_t{0})
            ++block.open_word;
    }
    return taken;
}

void npNodePoolGive(NPnode* node) {
    if (!node) return;
    NPpool& pool = recordPool();
    const size_t index = blockOf(pool, node);
    if (index == pool.blocks.size()) std::abort();  // not a pool record: the store is corrupt
    NPpoolBlock& block = pool.blocks[index];
    const auto place = static_cast<int>(node - block.records);
    const uint64_t mask = uint64_t{1} << (place % 64);
    if (!(block.in_use[place / 64] & mask)) std::abort();  // given back twice
    block.in_use[place / 64] &= ~mask;
    block.open_word = std::min(block.open_word, place / 64);
    block.live -= 1;
    pool.live -= 1;
    ASAN_POISON_MEMORY_REGION(node, sizeof(NPnode));

    if (block.live == 0 && pool.blocks.size() > 1) {
        ASAN_UNPOISON_MEMORY_REGION(block.records, kNPpoolBlockBytes);
        std::free(block.records);
        pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(index));
        if (pool.first_open > index) pool.first_open -= 1;
    }
    pool.first_open = std::min(pool.first_open, index < pool.blocks.size() ? index : pool.blocks.size() - 1);
}

int npNodePoolLiveCount() { return recordPool().live; }

// Node pool: blocks of records, each with a bitmap of the places in use, one
// pool for node records and one for kind records. Blocks are kept in
// address order and a record always takes the lowest free place, so memory
// stays packed as nodes come and go; a block left empty is released, except
// the last one. Each block fills one 2 MB page where the system gives huge
// pages (madvise), so a walk over a full store needs some fifty address
// translations rather than tens of thousands, and the first write to a
// block faults in and zeroes all of it at once. Free places are poisoned for
// the address sanitizer, so a record used after deletion is still reported.
// A reservation adds the blocks a known number of records will need without
// touching them, so the thread that first fills a block faults it in (and
// the system zeroes it) in the same pass, rather than the pages being zeroed
// ahead and written again later.
// Blocks are huge pages from platform/huge_pages, spare ones first: pages a
// large import has just given back need no zeroing at all (under the
// address sanitizer, heap allocations).
//
// The pools are process-wide on purpose: they are the records' allocators,
// as malloc is the system's, shared by every store of the process, and
// records may be given back while the process ends, after any state record
// is gone.
#include "scene/node_pool.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#if defined(__SANITIZE_ADDRESS__)
#define QUOR_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOR_ADDRESS_CHECKED 1
#endif
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/huge_pages.h"

namespace {

// A kind record's place: room for the largest kind record.
struct KindPlace {
    alignas(8) unsigned char bytes[kNPkindRecordBytes];
};

// Whole 64-place bitmap words of records in one block.
template <typename Record>
constexpr int kBlockRecords = kNPpoolBlockBytes / sizeof(Record) / 64 * 64;

template <typename Record>
struct PoolBlock {
    static constexpr int kWords = kBlockRecords<Record> / 64;
    Record* records;          // kBlockRecords of them
    uint64_t in_use[kWords];  // bit k of word w: place 64 w + k
    int live;
    int open_word;  // no word before this one has a free place
    bool full() const { return live == kBlockRecords<Record>; }
};

template <typename Record>
struct Pool {
    std::vector<PoolBlock<Record>> blocks;  // by address of `records`
    size_t first_open = 0;                  // no block before this one has a free place
    int live = 0;
};

// Never destroyed: records may be given back while the process ends.
template <typename Record>
Pool<Record>& poolOf() {
    static Pool<Record>& pool = *new Pool<Record>;
    return pool;
}

// The block whose records hold `record`; blocks.size() when none does.
template <typename Record>
size_t blockOf(const Pool<Record>& pool, const Record* record) {
    const auto after = std::upper_bound(pool.blocks.begin(), pool.blocks.end(), record,
                                        [](const Record* r, const PoolBlock<Record>& b) { return r < b.records; });
    if (after == pool.blocks.begin()) return pool.blocks.size();
    const size_t index = static_cast<size_t>(after - pool.blocks.begin()) - 1;
    const Record* first = pool.blocks[index].records;
    return record < first + kBlockRecords<Record> ? index : pool.blocks.size();
}

// kNPpoolBlockBytes of memory aligned to their size, one huge page: a spare
// one when the import left some (its bytes stale: every record is written
// whole when taken), else fresh; none when memory runs out. Under the
// address sanitizer blocks are heap allocations instead, so a record used
// after its block was released is still reported and a leak checker follows
// the child lists that records hold.
void* blockAllocate() {
#if defined(QUOR_ADDRESS_CHECKED)
    void* block = std::aligned_alloc(kNPpoolBlockBytes, kNPpoolBlockBytes);
    if (block) madvise(block, kNPpoolBlockBytes, MADV_HUGEPAGE);  // a hint: plain pages serve as well
    return block;
#else
    return npHugePageTake();
#endif
}

void blockRelease(void* block) {
#if defined(QUOR_ADDRESS_CHECKED)
    std::free(block);
#else
    npHugePagesGive(block, 1);
#endif
}

// Adds an empty block in its address place; none when memory runs out.
template <typename Record>
Record* blockAdd(Pool<Record>& pool) {
    static_assert(sizeof(Record) * kBlockRecords<Record> <= kNPpoolBlockBytes);
    auto* records = static_cast<Record*>(blockAllocate());
    if (!records) return nullptr;
    ASAN_POISON_MEMORY_REGION(records, kNPpoolBlockBytes);
    PoolBlock<Record> block{records, {}, 0, 0};
    const auto at =
        std::upper_bound(pool.blocks.begin(), pool.blocks.end(), block,
                         [](const PoolBlock<Record>& a, const PoolBlock<Record>& b) { return a.records < b.records; });
    const size_t index = static_cast<size_t>(at - pool.blocks.begin());
    try {
        pool.blocks.insert(at, block);
    } catch (const std::bad_alloc&) {
        ASAN_UNPOISON_MEMORY_REGION(records, kNPpoolBlockBytes);
        blockRelease(records);
        return nullptr;
    }
    pool.first_open = std::min(pool.first_open, index);
    return records;
}

// The block holding the lowest free place, added when every block is full;
// none when memory runs out.
template <typename Record>
PoolBlock<Record>* openBlock(Pool<Record>& pool) {
    while (pool.first_open < pool.blocks.size() && pool.blocks[pool.first_open].full()) ++pool.first_open;
    // Every block is full here: blockAdd points first_open at the new one.
    if (pool.first_open == pool.blocks.size() && !blockAdd(pool)) return nullptr;
    return &pool.blocks[pool.first_open];
}

// Marks place `bit` of `word` in use and hands out its record.
template <typename Record>
Record* placeTake(Pool<Record>& pool, PoolBlock<Record>& block, int word, int bit) {
    block.in_use[word] |= uint64_t{1} << bit;
    block.live += 1;
    pool.live += 1;
    Record* record = block.records + word * 64 + bit;
    ASAN_UNPOISON_MEMORY_REGION(record, sizeof(Record));
    return record;
}

// Marks all 64 places of a free `word` in use and hands out their records
// in place order: what 64 placeTake calls would give.
template <typename Record>
void wordTake(Pool<Record>& pool, PoolBlock<Record>& block, int word, Record** out) {
    block.in_use[word] = ~uint64_t{0};
    block.live += 64;
    pool.live += 64;
    Record* const first = block.records + word * 64;
    ASAN_UNPOISON_MEMORY_REGION(first, 64 * sizeof(Record));
    for (int k = 0; k < 64; ++k) out[k] = first + k;
}

template <typename Record>
Record* take(Pool<Record>& pool) {
    PoolBlock<Record>* block = openBlock(pool);
    if (!block) return nullptr;
    int word = block->open_word;
    while (block->in_use[word] == ~uint64_t{0}) ++word;
    block->open_word = word;
    return placeTake(pool, *block, word, __builtin_ctzll(~block->in_use[word]));
}

template <typename Record>
int takeMany(Pool<Record>& pool, int count, Record** out) {
    int taken = 0;
    while (taken < count) {
        PoolBlock<Record>* block = openBlock(pool);
        if (!block) break;
        // The block's free places, lowest first, a word at a time; a word
        // wholly free and wholly wanted is taken at once.
        for (int word = block->open_word; word < PoolBlock<Record>::kWords && taken < count; ++word) {
            if (block->in_use[word] == 0 && count - taken >= 64) {
                wordTake(pool, *block, word, out + taken);
                taken += 64;
                continue;
            }
            for (uint64_t free_places = ~block->in_use[word]; free_places != 0 && taken < count;
                 free_places &= free_places - 1)
                out[taken++] = placeTake(pool, *block, word, __builtin_ctzll(free_places));
        }
        while (block->open_word < PoolBlock<Record>::kWords - 1 && block->in_use[block->open_word] == ~uint64_t{0})
            ++block->open_word;
    }
    return taken;
}

template <typename Record>
void give(Pool<Record>& pool, Record* record) {
    if (!record) return;
    const size_t index = blockOf(pool, record);
    if (index == pool.blocks.size()) std::abort();  // not a pool record: the store is corrupt
    PoolBlock<Record>& block = pool.blocks[index];
    const auto place = static_cast<int>(record - block.records);
    const uint64_t mask = uint64_t{1} << (place % 64);
    if (!(block.in_use[place / 64] & mask)) std::abort();  // given back twice
    block.in_use[place / 64] &= ~mask;
    block.open_word = std::min(block.open_word, place / 64);
    block.live -= 1;
    pool.live -= 1;
    ASAN_POISON_MEMORY_REGION(record, sizeof(Record));

    if (block.live == 0 && pool.blocks.size() > 1) {
        ASAN_UNPOISON_MEMORY_REGION(block.records, kNPpoolBlockBytes);
        blockRelease(block.records);
        pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(index));
        if (pool.first_open > index) pool.first_open -= 1;
    }
    pool.first_open = std::min(pool.first_open, index < pool.blocks.size() ? index : pool.blocks.size() - 1);
}

template <typename Record>
bool reserve(Pool<Record>& pool, int count) {
    long free_places = 0;
    for (size_t b = pool.first_open; b < pool.blocks.size(); ++b)
        free_places += kBlockRecords<Record> - pool.blocks[b].live;
    for (; free_places < count; free_places += kBlockRecords<Record>)
        if (!blockAdd(pool)) return false;
    return true;
}

}  // namespace

static_assert(kNPpoolBlockNodes == kBlockRecords<NPnode>);
static_assert(kNPpoolBlockBytes == kNPhugePageBytes);

NPnode* npNodePoolTake() { return take(poolOf<NPnode>()); }

int npNodePoolTakeMany(int count, NPnode** out) { return takeMany(poolOf<NPnode>(), count, out); }

bool npNodePoolReserve(int count) { return reserve(poolOf<NPnode>(), count); }

void npNodePoolGive(NPnode* node) { give(poolOf<NPnode>(), node); }

int npNodePoolLiveCount() { return poolOf<NPnode>().live; }

void* npKindRecordTake() { return take(poolOf<KindPlace>()); }

int npKindRecordTakeMany(int count, void** out) {
    return takeMany(poolOf<KindPlace>(), count, reinterpret_cast<KindPlace**>(out));
}

bool npKindRecordReserve(int count) { return reserve(poolOf<KindPlace>(), count); }

void npKindRecordGive(void* record) { give(poolOf<KindPlace>(), static_cast<KindPlace*>(record)); }

int npKindRecordLiveCount() { return poolOf<KindPlace>().live; }

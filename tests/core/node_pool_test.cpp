// Node pool: records made one after another lie side by side, a freed place
// is taken again lowest first, and blocks come and go with the records.
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <vector>

#include "core/state_fixture.h"
#include "scene/node_pool.h"

namespace {

std::vector<NPnode*> npTakeRecords(int count) {
    std::vector<NPnode*> records;
    for (int i = 0; i < count; ++i) {
        records.push_back(npNodePoolTake());
        EXPECT_NE(records.back(), nullptr);
    }
    return records;
}

void npGiveRecords(const std::vector<NPnode*>& records) {
    for (NPnode* record : records) npNodePoolGive(record);
}

TEST(NPnodePool, RecordsTakenInTurnLieSideBySideAcrossBlocks) {
    // Three blocks' worth: each block is one run of neighbours.
    const std::vector<NPnode*> records = npTakeRecords(3 * kNPpoolBlockNodes);
    int breaks = 0;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i] != records[i - 1] + 1) ++breaks;
    EXPECT_LE(breaks, 3);
    npGiveRecords(records);
}

TEST(NPnodePool, FreedPlacesAreTakenAgainLowestFirst) {
    std::vector<NPnode*> records = npTakeRecords(kNPpoolBlockNodes + 2000);
    // The last records taken run side by side in one block, with every place
    // below them in use.
    size_t run = records.size() - 1;
    while (run > 0 && records[run - 1] + 1 == records[run]) --run;
    ASSERT_LE(run, records.size() - 1000);
    // Give back a scattered set from that run, highest first.
    std::vector<NPnode*> freed;
    for (size_t i = run + 3; i < records.size(); i += 97) freed.push_back(records[i]);
    std::sort(freed.rbegin(), freed.rend());
    npGiveRecords(freed);
    std::sort(freed.begin(), freed.end());
    for (NPnode* expected : freed) EXPECT_EQ(npNodePoolTake(), expected);
    npGiveRecords(records);
}

TEST(NPnodePool, EmptiedBlocksAreReleasedAndCountsReturn) {
    const int before = npNodePoolLiveCount();
    const std::vector<NPnode*> first = npTakeRecords(2 * kNPpoolBlockNodes + 1);
    EXPECT_EQ(npNodePoolLiveCount(), before + 2 * kNPpoolBlockNodes + 1);
    npGiveRecords(first);
    EXPECT_EQ(npNodePoolLiveCount(), before);
    npNodePoolGive(nullptr);
    EXPECT_EQ(npNodePoolLiveCount(), before);
    // The pool serves again after its blocks were released.
    const std::vector<NPnode*> second = npTakeRecords(kNPpoolBlockNodes + 1);
    EXPECT_EQ(npNodePoolLiveCount(), before + kNPpoolBlockNodes + 1);
    npGiveRecords(second);
}

// Many records taken at once are those one take after another gives from
// the same pool: scattered freed places and then free runs, lowest first.
TEST(NPnodePool, TakingManyGivesWhatTakingOneByOneGives) {
    const std::vector<NPnode*> records = npTakeRecords(kNPpoolBlockNodes + 3000);
    std::vector<NPnode*> freed;
    for (size_t i = 5; i < records.size(); i += 211) freed.push_back(records[i]);
    npGiveRecords(freed);
    // Fewer than the last block has free, so no block comes or goes and the
    // pool is the same before each way of taking.
    const int count = static_cast<int>(freed.size()) + 1000;
    const std::vector<NPnode*> one_by_one = npTakeRecords(count);
    npGiveRecords(one_by_one);
    std::vector<NPnode*> many(static_cast<size_t>(count));
    ASSERT_EQ(npNodePoolTakeMany(count, many.data()), count);
    EXPECT_EQ(many, one_by_one);
    npGiveRecords(many);
    for (NPnode* record : records)
        if (std::find(freed.begin(), freed.end(), record) == freed.end()) npNodePoolGive(record);
}

// A reservation adds blocks without handing out their places: records then
// taken still fill the lowest places first, and free ones stay poisoned.
TEST(NPnodePool, AReservationKeepsRecordsPackedAndPoisoned) {
    const int before = npNodePoolLiveCount();
    ASSERT_TRUE(npNodePoolReserve(3 * kNPpoolBlockNodes));
    EXPECT_EQ(npNodePoolLiveCount(), before);
    const std::vector<NPnode*> records = npTakeRecords(2 * kNPpoolBlockNodes);
    int breaks = 0;
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i] != records[i - 1] + 1) ++breaks;
    EXPECT_LE(breaks, 3);
#if defined(__SANITIZE_ADDRESS__)
    NPnode* next = npNodePoolTake();
    npNodePoolGive(next);
    EXPECT_TRUE(__asan_address_is_poisoned(&next->translate));
#endif
    npGiveRecords(records);
    EXPECT_EQ(npNodePoolLiveCount(), before);
}

// A record used after it was given back is still reported by the address
// sanitizer: free places are poisoned.
TEST(NPnodePool, FreePlacesArePoisonedForTheAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
    NPnode* record = npNodePoolTake();
    EXPECT_FALSE(__asan_region_is_poisoned(record, sizeof(NPnode)));
    npNodePoolGive(record);
    EXPECT_TRUE(__asan_address_is_poisoned(&record->translate));
    EXPECT_EQ(npNodePoolTake(), record);
    EXPECT_FALSE(__asan_region_is_poisoned(record, sizeof(NPnode)));
    npNodePoolGive(record);
#else
    GTEST_SKIP() << "built without the address sanitizer";
#endif
}

// A store gives back every record it took, whatever was made and deleted.
using NPnodePoolStoreTest = NPstateTest;

TEST_F(NPnodePoolStoreTest, StoreReturnsEveryRecord) {
    const int others = npNodePoolLiveCount() - state->node_count;
    NPnode* root = quietNode(nullptr, kNPnodePin);
    for (int i = 0; i < 100; ++i) quietNode(root, kNPnodePin);
    npCaptureStdout([&] { npNodeDelete(state, root->child_list_id[40]); });
    EXPECT_EQ(npNodePoolLiveCount(), others + state->node_count);
    npStateFree(state);
    state = nullptr;
    EXPECT_EQ(npNodePoolLiveCount(), others);
}

}  // namespace

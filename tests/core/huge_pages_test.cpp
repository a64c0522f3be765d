// Huge pages and their spares: fresh pages are aligned and zero-filled;
// while spares are kept a page given back is handed out again as it was
// left, lowest first, and only by npHugePageTake (big blocks, which promise
// zeroes, always get fresh ones); turning spares off releases them; a data
// import leaves none behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

#include "core/state_fixture.h"
#include "io/big_block.h"
#include "io/data_import.h"
#include "platform/huge_pages.h"
#include "scene/scene_key.h"

namespace {

bool zeroed(const unsigned char* bytes, size_t length) {
    for (size_t i = 0; i < length; i += 4096)
        if (bytes[i] != 0) return false;
    return bytes[length - 1] == 0;
}

TEST(HugePages, SparesAreHandedOutAgainUntilTurnedOff) {
    npHugePagesKeepSpares(false);
    auto* run = static_cast<unsigned char*>(npHugePagesMap(3));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(run) % kNPhugePageBytes, 0u);
    EXPECT_TRUE(zeroed(run, 3 * kNPhugePageBytes));
    std::memset(run, 0xAB, 3 * kNPhugePageBytes);

    npHugePagesKeepSpares(true);
    npHugePagesGive(run, 3);
    EXPECT_EQ(npHugePagesSpareCount(), 3u);
    // A big block never takes a spare: its bytes must be zero.
    const size_t big = size_t{3} << 20;
    auto* block = static_cast<unsigned char*>(npBigBlockTake(big));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(zeroed(block, big));
    EXPECT_EQ(npHugePagesSpareCount(), 3u);
    npBigBlockGive(block, big);  // two more spares
    EXPECT_EQ(npHugePagesSpareCount(), 5u);

    auto* page = static_cast<unsigned char*>(npHugePageTake());
    EXPECT_EQ(page, block);  // the last run given, lowest page first
    auto* next = static_cast<unsigned char*>(npHugePageTake());
    EXPECT_EQ(next, block + kNPhugePageBytes);
    auto* old = static_cast<unsigned char*>(npHugePageTake());
    EXPECT_EQ(old, run);
    EXPECT_EQ(old[kNPhugePageBytes - 1], 0xAB);  // as it was left
    EXPECT_EQ(npHugePagesSpareCount(), 2u);

    npHugePagesKeepSpares(false);
    EXPECT_EQ(npHugePagesSpareCount(), 0u);
    // Off: given pages are released, and a page taken is fresh.
    npHugePagesGive(page, 1);
    EXPECT_EQ(npHugePagesSpareCount(), 0u);
    auto* fresh = static_cast<unsigned char*>(npHugePageTake());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(zeroed(fresh, kNPhugePageBytes));
    for (unsigned char* p : {fresh, next, old}) npHugePagesGive(p, 1);
    EXPECT_EQ(npHugePagesSpareCount(), 0u);
}

// The pages a large table's text and columns leave hold its nodes; none
// stays behind once they are made.
using HugePagesImport = NPstateTest;

TEST_F(HugePagesImport, AnImportLeavesNoSpares) {
    std::string text = "tree,ring,v,note\n";
    for (int row = 0; row < 120000; ++row)
        text += "T" + std::to_string(row / 20) + "," + std::to_string(row % 20) + "," + std::to_string(row % 97) +
                ",a note no role reads\n";
    NPdataTable table;
    NPdataMapping mapping;
    mapping.role[kNProleTree] = "tree";
    mapping.role[kNProleRing] = "ring";
    mapping.role[kNProleSize] = "v";
    std::string error;
    ASSERT_TRUE(npDataRead(&table, "t.csv", text.data(), text.size(), mapping.read, &error)) << error;
    ASSERT_GT(table.length, kNPhugePageBytes);  // the text alone spans two pages
    NPsceneKey key;
    std::vector<std::string> notes;
    bool done = false;
    npCaptureStdout([&] { done = npDataImport(state, &table, mapping, "s.csv", &key, &notes, &error); });
    ASSERT_TRUE(done) << error;
    EXPECT_EQ(state->node_count, 7 + 6000 * 21);
    EXPECT_EQ(npHugePagesSpareCount(), 0u);
}

}  // namespace

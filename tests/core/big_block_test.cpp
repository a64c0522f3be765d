// Big blocks: zero-filled, writable to their last byte, large ones on a
// 2 MB boundary (so huge pages can back them), and usable as a vector's
// storage through every growth.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "io/big_block.h"

namespace {

TEST(BigBlock, BlocksAreZeroedWritableAndLargeOnesAligned) {
    for (size_t bytes : {size_t{1}, size_t{4096}, size_t{1} << 20, (size_t{5} << 20) + 3}) {
        auto* block = static_cast<unsigned char*>(npBigBlockTake(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_EQ(block[0], 0) << bytes;
        EXPECT_EQ(block[bytes - 1], 0) << bytes;
        block[0] = block[bytes - 1] = 7;
        if (bytes >= (size_t{1} << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << bytes;
        }
        npBigBlockGive(block, bytes);
    }
    std::vector<int, NPbigAllocator<int>> grown;
    for (int i = 0; i < 1 << 20; ++i) grown.push_back(i);
    EXPECT_EQ(grown[12345], 12345);
    EXPECT_EQ(grown.back(), (1 << 20) - 1);
}

}  // namespace

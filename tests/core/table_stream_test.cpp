// Node table stream: the slices formatted on worker threads put together
// are the serial writer's table byte for byte, however the rows are split;
// a sink that refuses stops the stream; memory running out on a worker
// ends it with a result, not a crash.
#include <cstdint>

#include "core/io_fixture.h"
#include "core/realloc_refusal.h"
#include "io/table_stream.h"

namespace {

class TableStream : public NPioTest {
protected:
    // A forest of varied rows: bushy trees, a chain, lone roots, and fields
    // from a seeded sequence (negatives, fractions, large and tiny values).
    void variedForest() {
        uint64_t bits = 20261222;
        const auto next = [&] {
            bits = bits * 6364136223846793005ULL + 1442695040888963407ULL;
            return static_cast<int>(bits >> 40);
        };
        const auto vary = [&](NPnode* node) {
            node->translate = {static_cast<float>(next() % 20001 - 10000) / 7.0f, 1e7f / (1 + next() % 97),
                               -1e-4f * static_cast<float>(next() % 50)};
            node->scale = {static_cast<float>(next() % 1000) / 3.0f, 0.5f, static_cast<float>(next() % 9)};
            node->color = {static_cast<uint8_t>(next()), static_cast<uint8_t>(next()), 0, 255};
            node->record_id = next() % 200000 - 100000;
        };
        for (int t = 0; t < 4; ++t) {
            NPnode* root = pin(nullptr);
            vary(root);
            for (int c = 0; c < 2 + t; ++c) {
                NPnode* child = pin(root);
                vary(child);
                for (int g = 0; g < c % 3; ++g) vary(pin(child));
            }
        }
        NPnode* link = pin(nullptr);
        for (int level = 0; level < 6; ++level) vary(link = pin(link));
        for (int lone = 0; lone < 3; ++lone) vary(pin(nullptr));
    }

    static NPtableStreamResult stream(NPstate* of, int workers, size_t slice_rows, std::vector<std::string>* pieces,
                                      int refuse_at = -1) {
        return npMapWriteStream(of, {workers, slice_rows}, [&](const char* data, size_t length) {
            if (static_cast<int>(pieces->size()) == refuse_at) return false;
            pieces->emplace_back(data, length);
            return true;
        });
    }

    static std::string joined(const std::vector<std::string>& pieces) {
        std::string text;
        for (const std::string& piece : pieces) text += piece;
        return text;
    }

    size_t rowCount() const {
        std::vector<const NPnode*> rows;
        npMapRowOrder(state, &rows);
        return rows.size();
    }
};

TEST_F(TableStream, SlicesOnWorkersAreTheSerialTableByteForByte) {
    variedForest();
    const std::string serial = table(state);
    const size_t rows = rowCount();
    ASSERT_GT(rows, 40u);
    NPtextBuffer header{};
    npMapWriteHeader(state, &header);
    const std::string header_text(header.data, header.length);
    npTextBufferFree(&header);
    struct Case {
        int workers;
        size_t slice_rows;
    };
    const Case cases[] = {
        {0, 4},                                 // the calling thread formats every slice
        {1, 1},                                 // a slice per row
        {3, 5},         {8, 2}, {3, rows - 1},  // the smallest split: two slices, the last of one row
        {3, rows},                              // one slice: formatted on the calling thread
        {64, 3},                                // more workers than the machine or the slices
        {2, rows + 10},                         // slices longer than the table
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        const NPtableStreamResult result = stream(state, c.workers, c.slice_rows, &pieces);
        const std::string label = std::to_string(c.workers) + " workers, " + std::to_string(c.slice_rows) + " rows";
        EXPECT_EQ(result.end, NPtableStreamEnd::kDone) << label;
        EXPECT_EQ(result.length, serial.size()) << label;
        EXPECT_TRUE(joined(pieces) == serial) << label;
        ASSERT_EQ(pieces.size(), 1 + (rows + c.slice_rows - 1) / c.slice_rows) << label;
        EXPECT_EQ(pieces[0], header_text) << label;
        for (const std::string& piece : pieces) EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n") << label;
    }
}

TEST_F(TableStream, ARefusingSinkGetsNothingAfterwards) {
    variedForest();
    const std::string serial = table(state);
    for (int refuse_at : {0, 1, 4}) {
        std::vector<std::string> pieces;
        const NPtableStreamResult result = stream(state, 3, 2, &pieces, refuse_at);
        EXPECT_EQ(result.end, NPtableStreamEnd::kSinkRefused) << refuse_at;
        ASSERT_EQ(pieces.size(), static_cast<size_t>(refuse_at));
        EXPECT_EQ(result.length, joined(pieces).size());
        EXPECT_EQ(serial.compare(0, result.length, joined(pieces)), 0) << refuse_at;
    }
}

// Regression guard: a worker that cannot grow its slice must end the stream
// with a result; a bad_alloc thrown on a thread would end the process.
TEST_F(TableStream, MemoryRunningOutOnWorkersIsAResult) {
#ifndef NP_REALLOC_REFUSAL
    GTEST_SKIP() << "a sanitizer's allocator takes every realloc";
#else
    for (int i = 0; i < 2000; ++i) pin(nullptr);  // slices of some 500 KB
    for (int workers : {0, 1, 3}) {
        std::vector<std::string> pieces;
        NPtableStreamResult result;
        {
            const NPreallocRefusal refusal(256 << 10);
            result = stream(state, workers, 1000, &pieces);
        }
        EXPECT_EQ(result.end, NPtableStreamEnd::kNoMemory) << workers;
        EXPECT_EQ(pieces.size(), 1u) << workers;  // the header only
    }
#endif
}

}  // namespace

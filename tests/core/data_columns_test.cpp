// Data columns: numbers read for many columns at once, in slices of rows
// side by side, are exactly those read one column at a time, with the same
// counts and the same first cell that is not a number; categories read in
// slices keep the column's first-seen order; a range found in slices is the
// range of one pass, signed zeros and all.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/data_columns.h"

namespace {

TEST(DataColumns, NumbersReadTogetherMatchNumbersReadOneByOne) {
    // Enough rows that each column is cut into slices; column b holds text
    // only in late rows, c in early and late ones, d is all text.
    std::string text = "a;b;c;d\n";
    const int rows = 70000;
    for (int r = 0; r < rows; ++r) {
        text += std::to_string(r % 997) + "," + std::to_string(r % 7) + ";";
        text += r == 69000 ? "late" : r % 5000 == 0 ? "NA" : std::to_string(r) + "e-3";
        text += ";";
        text += r == 3 || r == 68000 ? "word" : r % 11 == 0 ? "" : "-" + std::to_string(r % 101);
        text += ";w" + std::to_string(r % 3) + "\n";
    }
    for (const char decimal : {',', '.'}) {
        NPdataTable table;
        std::string error;
        ASSERT_TRUE(npDataRead(&table, "n.csv", text.data(), text.size(), {}, &error)) << error;
        ASSERT_EQ(table.rows(), rows);
        NPcolumnCache one_by_one{table, decimal, {}}, together{table, decimal, {}};
        const int columns[] = {3, -1, 0, 1, 2, 1};
        npColumnNumbersRead(&together, columns);
        for (int c = 0; c < 4; ++c) {
            const NPcolumnNumbers& want = npColumnNumbers(&one_by_one, c);
            const NPcolumnNumbers& got = npColumnNumbers(&together, c);
            ASSERT_EQ(got.value.size(), want.value.size());
            EXPECT_EQ(std::memcmp(got.value.data(), want.value.data(), want.value.size() * sizeof(double)), 0) << c;
            EXPECT_EQ(got.numbers, want.numbers) << c;
            EXPECT_EQ(got.texts, want.texts) << c;
            EXPECT_EQ(got.text.count, want.text.count) << c;
            EXPECT_EQ(got.text.row, want.text.row) << c;
            EXPECT_EQ(got.text.cell, want.text.cell) << c;
        }
        // The cases the table was made for.
        EXPECT_EQ(npColumnNumbers(&together, 1).text.row, 69001);
        EXPECT_EQ(npColumnNumbers(&together, 2).text.count, 2);
        EXPECT_EQ(npColumnNumbers(&together, 3).numbers, 0);
    }
}

// Text colours read in slices side by side keep the order in which the
// whole column first shows them, whichever slice a text first appears in.
TEST(DataColumns, CategoriesReadInSlicesKeepTheirFirstSeenOrder) {
    std::string text = "c\n";
    std::vector<std::string> cells;
    uint64_t seed = 7;
    for (int r = 0; r < 70000; ++r) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // New words keep turning up late in the column; runs of one word too.
        const int word = static_cast<int>((seed >> 33) % static_cast<uint64_t>(10 + r / 700));
        cells.push_back(r % 97 == 0 ? "NA" : "w" + std::to_string(r % 5 == 0 ? word : word / 3));
        text += cells.back() + "\n";
    }
    NPdataTable table;
    std::string error;
    ASSERT_TRUE(npDataRead(&table, "c.csv", text.data(), text.size(), {}, &error)) << error;
    NPcolumnCache cache{table, '.', {}};
    std::vector<std::string> notes;
    const NPchannel channel = npChannelFromColumn(&cache, 0, kNProleColor, NPdataMapping{}, &notes);
    std::vector<std::string> order;
    for (size_t r = 0; r < cells.size(); ++r) {
        const auto at = std::find(order.begin(), order.end(), cells[r]);
        const int expected = cells[r] == "NA" ? -1 : static_cast<int>(at - order.begin());
        if (cells[r] != "NA" && at == order.end()) order.push_back(cells[r]);
        ASSERT_EQ(channel.category[r], expected) << "row " << r + 1;
    }
    ASSERT_EQ(channel.key.categories.size(), order.size());
    for (size_t k = 0; k < order.size(); ++k) EXPECT_EQ(channel.key.categories[k].name, order[k]) << k;
}

// A large list's range is found in slices side by side: the same bits as one
// pass in order, where a tie keeps the earlier value (so -0 and 0, which
// compare equal, stay as they came), without NaNs, and above zero on a log
// scale.
TEST(DataColumns, RangesFoundInSlicesAreTheRangeOfOnePass) {
    const struct {
        const char* what;
        double first, later;  // the values every slice but the first holds, and those before them
    } cases[] = {
        {"minus zero first", -0.0, 0.0},
        {"zero first", 0.0, -0.0},
        {"negatives and zeros", -0.0, -1.0},
    };
    for (const auto& c : cases) {
        for (NPscale scale : {NPscale::kLinear, NPscale::kLog}) {
            std::vector<double> values(300000, c.later);
            for (size_t i = 0; i < values.size(); i += 7) values[i] = NAN;
            values[1] = c.first;
            values[200001] = scale == NPscale::kLog ? 3.5 : c.later;
            NPkeyRole sliced;
            sliced.scale = scale;
            npRangeFind(values, &sliced);
            // One pass, in order.
            bool any = false;
            double min = 0.0, max = 0.0;
            for (double v : values) {
                if (std::isnan(v) || (scale == NPscale::kLog && v <= 0.0)) continue;
                min = any && !(v < min) ? min : v;
                max = any && !(max < v) ? max : v;
                any = true;
            }
            EXPECT_EQ(std::bit_cast<uint64_t>(sliced.min), std::bit_cast<uint64_t>(min)) << c.what;
            EXPECT_EQ(std::bit_cast<uint64_t>(sliced.max), std::bit_cast<uint64_t>(max)) << c.what;
        }
    }
}

}  // namespace

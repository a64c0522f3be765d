// Data table reader: tables of inputs and the cells they must give (quoting,
// byte order mark, delimiters, line ends, blank lines, ragged rows), the
// refusals with their one line, numbers with a point or a decimal comma,
// missing values, and reading that ignores the process locale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/locale_fixture.h"
#include "io/data_reader.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Header first, then every kept row.
Rows cellsOf(const NPdataTable& table) {
    Rows rows{table.names};
    for (int r = 0; r < table.rows(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table.columns(); ++c) row.emplace_back(table.cell(r, c));
        rows.push_back(row);
    }
    return rows;
}

struct ReadCase {
    const char* what;
    std::string text;
    Rows cells;
    char delimiter;
};

TEST(DataReader, ReadsTheCellsOfEveryLayout) {
    const ReadCase cases[] = {
        {"plain LF", "a,b\n1,2\n3,4\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, ','},
        {"CR LF, no final break", "a,b\r\n1,2\r\n3,4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, ','},
        {"lone CR", "a,b\r1,2\r", {{"a", "b"}, {"1", "2"}}, ','},
        {"byte order mark", "\xEF\xBB\xBFname,v\nx,1\n", {{"name", "v"}, {"x", "1"}}, ','},
        {"quoted comma, quote and line break",
         "n,t\n1,\"a,b\"\n2,\"say \"\"hi\"\"\"\n3,\"two\r\nlines\"\n",
         {{"n", "t"}, {"1", "a,b"}, {"2", "say \"hi\""}, {"3", "two\r\nlines"}},
         ','},
        {"quoted empty and quoted header", "\"first name\",b\n\"\",2\n", {{"first name", "b"}, {"", "2"}}, ','},
        {"empty cells and a trailing delimiter",
         "a,b,c\n,,\n1,,3\n",
         {{"a", "b", "c"}, {"", "", ""}, {"1", "", "3"}},
         ','},
        {"semicolon", "a;b\n1,5;2\n", {{"a", "b"}, {"1,5", "2"}}, ';'},
        {"tab", "a\tb\tc\nx y\t2\t3\n", {{"a", "b", "c"}, {"x y", "2", "3"}}, '\t'},
        {"comma wins a tie, quoted delimiters do not count", "\"a;b;c\",d\n1,2\n", {{"a;b;c", "d"}, {"1", "2"}}, ','},
        {"blank lines skipped, header names trimmed", "\n\n a , b \n\n1,2\n\n\n", {{"a", "b"}, {"1", "2"}}, ','},
        {"one column", "v\n1\n2\n", {{"v"}, {"1"}, {"2"}}, ','},
        {"unnamed column", "a,\n1,2\n", {{"a", "column 2"}, {"1", "2"}}, ','},
    };
    for (const ReadCase& c : cases) {
        NPdataTable table;
        std::string error;
        ASSERT_TRUE(npDataRead(&table, "t.csv", c.text.data(), c.text.size(), {}, &error)) << c.what << ": " << error;
        EXPECT_EQ(cellsOf(table), c.cells) << c.what;
        EXPECT_EQ(table.delimiter, c.delimiter) << c.what;
        EXPECT_TRUE(table.notes.empty()) << c.what;
    }
}

TEST(DataReader, LeavesOutRaggedRowsWithOneNoteForEachKind) {
    const std::string text = "a,b,c\n1,2,3\n4,5\n6,7,8,9\n10\n11,12,13\n";
    NPdataTable table;
    std::string error;
    ASSERT_TRUE(npDataRead(&table, "r.csv", text.data(), text.size(), {}, &error)) << error;
    EXPECT_EQ(cellsOf(table), (Rows{{"a", "b", "c"}, {"1", "2", "3"}, {"11", "12", "13"}}));
    EXPECT_EQ(std::vector<int>(table.row_number.begin(), table.row_number.end()),
              (std::vector<int>{1, 5}));  // row numbers keep counting left-out rows
    EXPECT_EQ(table.notes,
              (std::vector<std::string>{
                  "r.csv row 2: 2 fields where the header has 3 (no \"c\"); left out, with 1 more rows like it",
                  "r.csv row 3: 4 fields where the header has 3 (more after \"c\"); left out"}));
}

TEST(DataReader, LimitKeepsTheFirstRows) {
    const std::string text = "a\n1\n2\n3\n";
    NPdataTable table;
    std::string error;
    NPdataOptions options;
    options.limit = 2;
    ASSERT_TRUE(npDataRead(&table, "l.csv", text.data(), text.size(), options, &error));
    EXPECT_EQ(cellsOf(table), (Rows{{"a"}, {"1"}, {"2"}}));
    EXPECT_EQ(table.notes, (std::vector<std::string>{"l.csv: imported the first 2 rows (--limit 2)"}));
}

TEST(DataReader, RefusesWithOneLine) {
    const struct {
        std::string text;
        const char* line;
    } cases[] = {
        {"", "bad.csv is empty"},
        {"\xEF\xBB\xBF\r\n\r\n", "bad.csv is empty"},
        {"a,b\n", "bad.csv has a header but no data rows"},
        {"a,b\n1\n2,3,4\n", "bad.csv has no row with as many fields as its header"},
        {std::string("a,b\n1,\0\n", 8), "bad.csv is not a text file (a zero byte at byte 7)"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f", "bad.csv is not a text file"},
        {"a,b\n1,2\n3,\"open\n4,5\n", "bad.csv row 2, column \"b\": a quoted field is not closed"},
        {"\"a,b\n", "bad.csv header, column 1: a quoted field is not closed"},
    };
    for (const auto& c : cases) {
        NPdataTable table;
        std::string error;
        EXPECT_FALSE(npDataRead(&table, "bad.csv", c.text.data(), c.text.size(), {}, &error)) << c.line;
        EXPECT_EQ(error, c.line);
    }
    NPdataTable table;
    std::string error;
    EXPECT_FALSE(npDataReadFile(&table, "/nonexistent/quor-data.csv", "gone.csv", {}, &error));
    EXPECT_EQ(error, "gone.csv cannot be opened: No such file or directory");
}

// Everything a read gives, to compare reads of one text.
struct ReadResult {
    bool read;
    std::string error;
    Rows cells;
    std::vector<int> row_number;
    int rows_in_file;
    std::vector<std::string> notes;
    bool operator==(const ReadResult&) const = default;
};

ReadResult readInSlices(const std::string& text, int slices, const NPdataOptions& options = {}) {
    NPdataTable table;
    ReadResult out;
    out.read = npDataReadInSlices(&table, "s.csv", text.data(), text.size(), options, slices, &out.error);
    if (out.read) out.cells = cellsOf(table);
    out.row_number.assign(table.row_number.begin(), table.row_number.end());
    out.rows_in_file = table.rows_in_file;
    out.notes = table.notes;
    return out;
}

// A seeded table of short cells with blank lines, CR LF and lone CR line
// ends and ragged rows of both kinds scattered through it; `quote` puts a
// quoted field (holding a line break) near the end.
std::string raggedTable(uint64_t seed, int rows, bool quote) {
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    std::string text = "a,b,c\n";
    for (int r = 0; r < rows; ++r) {
        const uint64_t kind = next() % 20;
        const int fields = kind == 0 ? 2 : kind == 1 ? 4 : 3;
        for (int f = 0; f < fields; ++f) text += (f ? "," : "") + std::to_string(next() % 1000);
        if (quote && r == rows - 3) text += ",\"x\ny\"";
        text += kind == 2 ? "\r\n" : kind == 3 ? "\r" : kind == 4 ? "\n\n\r\n" : "\n";
    }
    return text;
}

// Rows read in slices side by side join into the very table one pass reads:
// cells, row numbers (left-out rows counted), ragged-row notes naming the
// first such row, and errors.
TEST(DataReader, ReadsInSlicesGiveTheTableOfOnePass) {
    std::vector<std::pair<std::string, std::string>> texts = {
        {"plain", "a,b\n1,2\n3,4\n5,6\n7,8\n"},
        {"no final break, CR LF", "a,b\r\n1,2\r\n3,4\r\n5,6"},
        {"lone CR only: no line feed to cut at", "a,b\r1,2\r3,4\r"},
        // Each slice has room for as many records as it has line breaks.
        {"lone CRs among line feeds", "a,b\n1,2\r3,4\n5,6\r\r7,8\r\n9,10\r11,12\n13,14\r15,16"},
        {"a row far wider than its slice's room", "a,b\n1,2\n3,4,5,6,7,8,9,10,11,12\n13,14\n"},
        {"blank lines at the cuts", "a\n\n\n1\n\n2\n\n\n\n3\n\n"},
        {"ragged rows", "a,b,c\n1,2,3\n4,5\n6,7,8,9\n10\n11,12,13\n14,15,16,17\n"},
        {"only ragged rows", "a,b\n1\n2,3,4\n"},
        {"header only", "a,b\n\n"},
        {"quoted rows are read in one pass", "a,b\n1,\"x\ny\"\n2,3\n4,\"open\n5,6\n"},
        {"tab", "a\tb\n1\t2\n3\t4\n"},
    };
    for (int seed = 1; seed <= 4; ++seed)
        texts.push_back({"seeded " + std::to_string(seed), raggedTable(static_cast<uint64_t>(seed), 400, seed == 4)});
    for (const auto& [what, text] : texts) {
        const ReadResult once = readInSlices(text, 1);
        for (int slices : {2, 3, 5, 16, 64}) EXPECT_EQ(readInSlices(text, slices), once) << what << ", " << slices;
    }
    // A limit counts rows in file order: read in one pass whatever is asked.
    NPdataOptions limit;
    limit.limit = 3;
    const std::string text = raggedTable(9, 50, false);
    EXPECT_EQ(readInSlices(text, 4, limit), readInSlices(text, 1, limit));
    EXPECT_EQ(readInSlices(text, 4, limit).notes.back(), "s.csv: imported the first 3 rows (--limit 3)");
}

// A file of several slices' worth is read side by side into the very bytes
// it holds, and a zero byte far into it is found and named.
TEST(DataReader, ALargeFileReadsInSlicesAsItsBytes) {
    std::string text = raggedTable(3, 800000, false);
    ASSERT_GT(text.size(), size_t{9} << 20);
    char pattern[] = "/tmp/quor-large-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string file = std::string(pattern) + "/large.csv";
    const auto write = [&] { std::ofstream(file, std::ios::binary) << text; };
    write();
    // The same text and cell offsets are the same table.
    NPdataTable from_file, once;
    std::string error;
    ASSERT_TRUE(npDataReadFile(&from_file, file, "s.csv", {}, &error)) << error;
    ASSERT_TRUE(npDataReadInSlices(&once, "s.csv", text.data(), text.size(), {}, 1, &error)) << error;
    EXPECT_TRUE(from_file.text == once.text);
    EXPECT_TRUE(from_file.cells == once.cells);
    EXPECT_TRUE(from_file.row_number == once.row_number);
    EXPECT_EQ(from_file.rows_in_file, once.rows_in_file);
    EXPECT_EQ(from_file.notes, once.notes);
    text[text.size() - 1000] = '\0';
    write();
    EXPECT_FALSE(npDataReadFile(&from_file, file, "large.csv", {}, &error));
    EXPECT_EQ(error, "large.csv is not a text file (a zero byte at byte " + std::to_string(text.size() - 999) + ")");
    std::filesystem::remove_all(pattern);
}

TEST(DataReader, NumbersAndMissingValues) {
    const struct {
        const char* cell;
        char decimal;
        bool number;
        double value;
    } numbers[] = {
        {"12", '.', true, 12.0},    {" -3.25 ", '.', true, -3.25}, {"+7", '.', true, 7.0},
        {"1e3", '.', true, 1000.0}, {"1,5", ',', true, 1.5},       {"-0,25", ',', true, -0.25},
        {"1.5", ',', false, 0.0},   {"1,5", '.', false, 0.0},      {"12abc", '.', false, 0.0},
        {"abc", '.', false, 0.0},   {"", '.', false, 0.0},         {"inf", '.', false, 0.0},
        {"nan", '.', false, 0.0},   {"0x10", '.', false, 0.0},     {"1 2", '.', false, 0.0},
        {".5", '.', true, 0.5},     {"-.5e1", '.', true, -5.0},    {",5", ',', true, 0.5},
        {"+-5", '.', true, -5.0},   {"-inf", '.', false, 0.0},     {"T00012", '.', false, 0.0},
        {".5", ',', false, 0.0},
    };
    for (const auto& n : numbers) {
        double value = 0.0;
        EXPECT_EQ(npDataNumber(n.cell, n.decimal, &value), n.number) << n.cell;
        if (n.number) {
            EXPECT_DOUBLE_EQ(value, n.value) << n.cell;
        }
    }
    for (const char* missing : {"", "  ", "NA", "na", "NaN", "nan", "null", "NULL", " NA "})
        EXPECT_TRUE(npDataMissing(missing)) << missing;
    // A five-letter word starting with n once read past the end of its copy
    // (found by the fuzz target).
    for (const char* present : {"0", "N", "nah", "nullx", "nullxy", "n-lul", "n a", "-"})
        EXPECT_FALSE(npDataMissing(present)) << present;
}

// The short-decimal path divides two exact doubles; it must give the same
// double as a full conversion for every plain decimal it takes.
TEST(DataReader, NumbersMatchAFullConversionOnSeededDecimals) {
    uint64_t seed = 88172645463325252ULL;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(next() % 17);
        std::string text = next() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + next() % 10);
        const size_t point = next() % (text.size() + 1);
        if (point > (text[0] == '-' ? 1u : 0u)) text.insert(point, ".");
        double fast = 0.0;
        ASSERT_TRUE(npDataNumber(text.c_str(), '.', &fast)) << text;
        EXPECT_EQ(fast, std::strtod(text.c_str(), nullptr)) << text;
        std::string comma = text;
        for (char& c : comma) c = c == '.' ? ',' : c;
        double with_comma = 0.0;
        ASSERT_TRUE(npDataNumber(comma.c_str(), ',', &with_comma)) << comma;
        EXPECT_EQ(with_comma, fast) << comma;
    }
}

TEST(DataReader, NumbersIgnoreTheProcessLocale) {
    char pattern[] = "/tmp/quor-locale-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const bool comma_locale = useDecimalCommaLocale(folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!comma_locale) {
        setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no de_DE locale could be made";
    }
    double point = 0.0, comma = 0.0;
    const bool read_point = npDataNumber("2.5", '.', &point);
    const bool read_comma = npDataNumber("2,5", '.', &comma);
    setlocale(LC_ALL, "C");
    EXPECT_TRUE(read_point);
    EXPECT_DOUBLE_EQ(point, 2.5);
    EXPECT_FALSE(read_comma);
}

}  // namespace

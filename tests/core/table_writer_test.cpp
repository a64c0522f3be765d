// Node table writer: the header from the node map, each column's conversion,
// the row order of a forest and the CR LF line ends.
#include <sstream>

#include "core/io_fixture.h"

namespace {

// Cuts at each comma and keeps empty fields between commas, but getline yields nothing after a
// trailing comma: "a,b," gives two fields, not three. Line ends are not treated specially, so
// callers strip them first.
std::vector<std::string> split(const std::string& row) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

using TableWriter = NPioTest;

TEST_F(TableWriter, HeaderHas94NamesFromTheNodeMapEndingWithSize) {
    NPtextBuffer buffer{};
    const size_t length = npMapWriteHeader(state, &buffer);
    // Copies the text out by the returned length, because the buffer's memory is released on the
    // next line.
    const std::string header(buffer.data, length);
    npTextBufferFree(&buffer);
    // Must stop the test here: on a shorter header, size() - 2 would wrap around and substr would
    // throw.
    ASSERT_GE(header.size(), 2u);
    EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
    // Without the cut the last name would be "size\r\n" and the column 94 check would fail.
    const auto names = split(header.substr(0, header.size() - 2));
    ASSERT_EQ(names.size(), 94u);
    // Columns count from 1, as in the reader tests, so {94, "size"} is compared with names[93].
    // The count asserted above keeps every index in range.
    const std::pair<int, const char*> expected[] = {{1, "id"},
                                                    {2, "type"},
                                                    {3, "data"},
                                                    {5, "parent_id"},
                                                    {7, "child_list_id"},
                                                    {9, "child_count"},
                                                    {10, "channel_x"},
                                                    {12, "channel_z"},
                                                    {22, "rotate_vec_x"},
                                                    {25, "rotate_vec_s"},
                                                    {26, "scale_x"},
                                                    {49, "translate_vec_z"},
                                                    {50, "shader"},
                                                    {54, "ratio"},
                                                    {56, "color_r"},
                                                    {59, "color_a"},
                                                    {60, "color_fade"},
                                                    {66, "auto_zoom_x"},
                                                    {71, "trigger_hi_z"},
                                                    {86, "proximity_mode_z"},
                                                    {89, "segments_z"},
                                                    {93, "record_id"},
                                                    {94, "size"}};
    for (const auto& [column, name] : expected) EXPECT_EQ(names[column - 1], name) << column;
}

TEST_F(TableWriter, RowShowsEveryConversion) {
    NPnode* parent = pin(nullptr);
    // Being a child gives the parent and level columns values other than 0: column 5 holds the
    // parent's id and column 6 holds 1.
    NPnode* node = pin(parent);
    node->translate = {-1.5f, -0.25f, 2.0f};
    // Six decimals are printed: 0.0000004 comes out as 0.000000. The float nearest 123456.789 is
    // 123456.7890625, a tie at the sixth decimal that goes to the even digit, giving
    // 123456.789062.
    node->scale = {0.0000004f, 123456.789f, -3.0f};
    node->color = {255, 0, 128, 255};
    node->trigger_hi = {255, 1, 0};
    // Byte fields must appear as decimal numbers, not as characters: 255 is the text "255" in
    // column 84.
    node->proximity_mode = {255, 2, 3};
    node->record_id = -42;
    // Segments keep their sign, so z = -1 is expected as "-1" in column 89, not as 255.
    node->segments = {16, 16, -1};
    NPtextBuffer buffer{};
    const size_t length = npNodeWriteRow(node, &buffer);
    const std::string row(buffer.data, length);
    npTextBufferFree(&buffer);
    ASSERT_EQ(row.substr(row.size() - 2), "\r\n");
    const auto fields = split(row.substr(0, row.size() - 2));
    ASSERT_EQ(fields.size(), 94u);
    // The node's own id is expected three times, in columns 1, 3 and 7.
    const std::string own = std::to_string(node->id);
    const std::pair<int, std::string> expected[] = {
        {1, own},          {2, "5"},          {3, own},          {4, "0"},         {5, std::to_string(parent->id)},
        {6, "1"},          {7, own},          {9, "0"},          {19, "1"},        {22, "0.000000"},
        {23, "0.000000"},  {24, "1.000000"},  {25, "0.000000"},  {26, "0.000000"}, {27, "123456.789062"},
        {28, "-3.000000"}, {29, "-1.500000"}, {30, "-0.250000"}, {31, "2.000000"}, {51, "7"},
        {52, "1.000000"},  {54, "0.100000"},  {56, "255"},       {57, "0"},        {58, "128"},
        {59, "255"},       {64, "3"},         {69, "255"},       {70, "1"},        {74, "1"},
        {84, "255"},       {85, "2"},         {87, "16"},        {89, "-1"},       {93, "-42"},
        {94, "420"}};
    for (const auto& [column, text] : expected) EXPECT_EQ(fields[column - 1], text) << column;
}

TEST_F(TableWriter, StartupSceneIsHeaderAndSevenRowsInTreeOrder) {
    const std::string text = table(state);
    std::istringstream lines(text);
    std::string line;
    std::vector<std::vector<std::string>> rows;
    // Reads past the header so that rows[0] is the first node.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        // getline removes only the LF, so the CR must still be there; the next line cuts it off
        // before splitting.
        ASSERT_EQ(line.back(), '\r');
        rows.push_back(split(line.substr(0, line.size() - 1)));
    }
    ASSERT_EQ(rows.size(), 7u);
    // id, type, parent_id and branch_level of each row.
    const char* expected[7][4] = {{"1", "0", "0", "0"}, {"2", "1", "0", "0"}, {"3", "1", "2", "1"},
                                  {"4", "1", "2", "1"}, {"5", "1", "2", "1"}, {"6", "1", "2", "1"},
                                  {"7", "6", "0", "0"}};
    for (int r = 0; r < 7; ++r) {
        EXPECT_EQ(rows[r][0], expected[r][0]);
        EXPECT_EQ(rows[r][1], expected[r][1]);
        // From here the indexes differ: expected[r][2] is the parent id, found in column 5, and
        // expected[r][3] the level, found in column 6.
        EXPECT_EQ(rows[r][4], expected[r][2]);
        EXPECT_EQ(rows[r][5], expected[r][3]);
        EXPECT_EQ(rows[r][2], rows[r][0]);  // data carries the own id
        EXPECT_EQ(rows[r][6], rows[r][0]);  // so does child_list_id
    }
}

TEST_F(TableWriter, SubtreesFollowTheirParentInChildListOrder) {
    NPnode* a = pin(nullptr);
    NPnode* a1 = pin(a);
    NPnode* a2 = pin(a);
    // Made after a2 but placed under a1, so creation order and tree order differ for this node.
    NPnode* a11 = pin(a1);
    NPnode* b = pin(nullptr);
    NPnode* b1 = pin(b);
    std::vector<int> ids;
    std::istringstream lines(table(state));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) ids.push_back(std::stoi(line));
    // The seven startup rows come first. Then each node is followed by its whole subtree before
    // its next sibling: a11 stands ahead of a2, and b starts only once everything under a is
    // written.
    const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, a->id, a1->id, a11->id, a2->id, b->id, b1->id};
    EXPECT_EQ(ids, expected);
}

}  // namespace

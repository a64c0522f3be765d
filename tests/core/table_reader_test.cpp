// Node table reader: row scanning rules, the permanent nodes, orphans (with
// missing parents, the null node as parent, loops), duplicate ids, line
// ends, version-1 conversion and the selection after a load.
#include <cmath>
#include <cstring>
#include <map>

#include "core/io_fixture.h"

namespace {

class TableReader : public NPioTest {
protected:
    std::string header() {
        NPtextBuffer buffer{};
        const size_t length = npMapWriteHeader(state, &buffer);
        std::string text(buffer.data, length);
        npTextBufferFree(&buffer);
        return text;
    }

    // A row of 94 fields, 0 but for size 420 and the fields given by column.
    static std::string row(int id, int type, int parent, int level, std::map<int, std::string> fields = {},
                           const char* end = "\r\n") {
        fields.emplace(1, std::to_string(id));
        fields.emplace(2, std::to_string(type));
        fields.emplace(5, std::to_string(parent));
        fields.emplace(6, std::to_string(level));
        fields.emplace(94, "420");
        std::string text;
        for (int column = 1; column <= 94; ++column) {
            auto found = fields.find(column);
            text += (found == fields.end() ? std::string("0") : found->second) + (column < 94 ? "," : "");
        }
        return text + end;
    }

    // The node made from the row with this file id in the last load.
    NPnode* fileNode(int file_id) const { return byId(state->id_map[file_id]); }
};

TEST_F(TableReader, ConsoleShowsTheVersionEchoRowsAndCount) {
    const std::string text = header() + row(10, 5, 0, 0, {{55, "3"}, {93, "77"}});
    const std::string out = load(state, text);
    const std::string expected = "File Version 2 Contents:\n" + text.substr(0, 80) +
                                 text.substr(text.find('\n') + 1, 80) +
                                 "Processing Nodes...\n"
                                 "file id: 10   type: 5   branchLevel: 0   colorIndex: 3   recordID: 77\n"
                                 "\nid: 8   type: 5   branchLevel: 0   colorIndex: 3   recordID: 77\n"
                                 "\nNode Count: 1\n";
    EXPECT_EQ(out, expected);
    // The selection afterwards is the last root.
    EXPECT_EQ(state->active_root_index, 3);
    EXPECT_EQ(state->active_pin_root_index, 3);
    EXPECT_EQ(state->active_node, byId(8));
    EXPECT_EQ(state->active_pin, byId(8));
}

TEST_F(TableReader, RowsScanByTheColumnRules) {
    struct Case {
        std::string line;
        std::string expected;  // console line(s) the row prints, after the echo
        bool yields_node;
    };
    std::string long_row = row(10, 5, 0, 0, {}, "");
    const Case cases[] = {
        // 93 fields: the last one is missing.
        {long_row.substr(0, long_row.rfind(',')) + "\r\n", "err 4256 - scanNumRet: 93  id: 10\n", false},
        // A decimal point in an integer column ends the row there.
        {row(10, 5, 0, 0, {{4, "1.0"}}), "err 4256 - scanNumRet: 4  id: 10\n", false},
        // A number that does not fit its field ends the row there.
        {row(10, 5, 0, 0, {{4, "99999999999"}}), "err 4256 - scanNumRet: 3  id: 10\n", false},
        {row(10, 5, 0, 0, {{30, "1e39"}}), "err 4256 - scanNumRet: 29  id: 10\n", false},
        {row(10, 5, 0, 0, {{94, "421"}}), "err 4257 - unexpected end line size: 421\n", true},
        {row(10, 9, 0, 0), "err 4840 - id: 10 type: 9 unknown\n", false},
        {long_row + ",99,junk\r\n", "", true},  // past the 94th field
        {"not a row\r\n", "", false},
        {"   \r\n", "", false},
    };
    for (const Case& c : cases) {
        const int before = state->node_count;
        const std::string out = load(state, header() + c.line);
        EXPECT_NE(out.find("Processing Nodes...\n" + c.expected), std::string::npos) << c.line << out;
        EXPECT_EQ(state->node_count - before, c.yields_node ? 1 : 0) << c.line;
        EXPECT_NE(out.find(c.yields_node ? "\nNode Count: 1\n" : "\nNode Count: 0\n"), std::string::npos) << c.line;
    }
}

TEST_F(TableReader, FloatColumnsTakeAnyNotationAndBytesTheirLowByte) {
    load(state,
         header() +
             row(10, 5, 0, 0,
                 {{29, "1.5e1"}, {30, " -2.5E-1"}, {31, "+3"}, {56, "511"}, {84, "258.9"}, {87, "-7.9"}, {62, "257"}}));
    NPnode* node = fileNode(10);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->translate.x, 15.0f);
    EXPECT_EQ(node->translate.y, -0.25f);
    EXPECT_EQ(node->translate.z, 3.0f);
    EXPECT_EQ(node->color.r, 255);
    EXPECT_EQ(node->proximity_mode.x, 2);  // 258, cut toward zero, low byte
    EXPECT_EQ(node->segments.x, -7);
    EXPECT_EQ(node->hide, 1);
}

TEST_F(TableReader, LineEndsOfEveryKindGiveTheSameRows) {
    const std::string h = header();
    const std::string a = row(10, 5, 0, 0, {}, ""), b = row(11, 5, 10, 1, {}, ""), c = row(12, 5, 11, 2, {}, "");
    const std::string tables[] = {
        h + a + "\r\n" + b + "\r\n" + c + "\r\n",
        h + a + "\n" + b + "\n" + c + "\n",
        h.substr(0, h.size() - 2) + "\r" + a + "\r" + b + "\r" + c + "\r",
        h + a + "\r" + b + "\n" + c,                              // mixed, no final break
        h + "\r\n" + a + "\r\n\r\n" + b + "\n\n\n" + c + "\r\n",  // blank lines
    };
    const std::string expected_rows = [&] {
        NPstate* fresh = nullptr;
        npCaptureStdout([&] { fresh = npStateNew(); });
        load(fresh, tables[0]);
        const std::string text = table(fresh);
        npStateFree(fresh);
        return text;
    }();
    for (const std::string& text : tables) {
        NPstate* fresh = nullptr;
        npCaptureStdout([&] { fresh = npStateNew(); });
        const std::string out = load(fresh, text);
        EXPECT_NE(out.find("\nNode Count: 3\n"), std::string::npos) << out;
        EXPECT_EQ(table(fresh), expected_rows);
        npStateFree(fresh);
    }
}

TEST_F(TableReader, OrphansAttachOnceTheirParentIsRead) {
    // Deepest row first: every row but the root waits for its parent.
    const std::string out = load(state, header() + row(13, 5, 12, 3) + row(12, 5, 11, 2) + row(11, 5, 10, 1) +
                                            row(10, 5, 0, 0) + row(14, 5, 13, 4));
    EXPECT_NE(out.find("orphanID: 13   parentID: 12\n"), std::string::npos);
    EXPECT_NE(out.find("orphanID: 11   parentID: 10\n"), std::string::npos);
    EXPECT_EQ(out.find("orphanID: 14"), std::string::npos);  // its parent was read before it
    EXPECT_NE(out.find("orphan id: 13 attached to parent id: 12\n"
                       "orphan id: 12 attached to parent id: 11\n"
                       "orphan id: 11 attached to parent id: 10\n"),
              std::string::npos);
    ASSERT_NE(fileNode(14), nullptr);
    EXPECT_EQ(fileNode(14)->branch_level, 4);
    ASSERT_NE(fileNode(13), nullptr);
    EXPECT_EQ(fileNode(13)->parent_id, fileNode(12));
    EXPECT_EQ(fileNode(12)->parent_id, fileNode(11));
    EXPECT_EQ(fileNode(13)->branch_level, 3);
    expectForest(state);
}

TEST_F(TableReader, UnattachableOrphansAreDeletedAndTheSceneStaysAForest) {
    struct Case {
        const char* what;
        std::string rows;
        std::string expected;
    };
    const Case cases[] = {
        {"missing parent", row(10, 5, 0, 0) + row(20, 5, 99, 1) + row(21, 5, 20, 2),
         "err 4835 - node or nodeParent is NULL\n"},
        {"child of the null node's row", row(1, 0, 0, 0) + row(20, 5, 1, 1),
         "err 4838 - orphan id: 20   missing parent id: 1\n"},
        // Each row names the other as its parent: attaching both would close a loop.
        {"loop of two", row(30, 5, 31, 1) + row(31, 5, 30, 1), "err 4835 - node or nodeParent is NULL\n"},
        {"parent in own subtree", row(40, 5, 42, 1) + row(41, 5, 40, 2) + row(42, 5, 41, 3),
         "err 4835 - node or nodeParent is NULL\n"},
        {"own parent", row(50, 5, 50, 1), "err 4835 - node or nodeParent is NULL\n"},
    };
    for (const Case& c : cases) {
        const int before = state->node_count;
        const std::string out = load(state, header() + c.rows);
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.what << "\n" << out;
        EXPECT_NE(out.find("Delete id: "), std::string::npos) << c.what;
        const int kept = c.rows.find("10,5,0,0,0,0") == 0 ? 1 : 0;  // the pin root of the first case
        EXPECT_EQ(state->node_count - before, kept) << c.what;
        expectForest(state);
        // Every active field names a live node.
        for (NPnode* active : {state->active_node, state->active_camera, state->active_grid, state->active_pin}) {
            ASSERT_NE(active, nullptr) << c.what;
            EXPECT_EQ(byId(active->id), active) << c.what;
        }
    }
}

TEST_F(TableReader, DuplicateIdsWarnAndLaterRowsAttachToTheSecond) {
    const std::string out = load(state, header() + row(10, 5, 0, 0) + row(10, 5, 0, 0) + row(11, 5, 10, 1));
    EXPECT_NE(out.find("warning 4834 - id: 10 previously used in table, overwriting\n"), std::string::npos);
    NPnode* first = byId(8);
    NPnode* second = byId(9);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->child_count, 0);
    ASSERT_EQ(second->child_count, 1);
    EXPECT_EQ(second->child_list_id[0], fileNode(11));
}

TEST_F(TableReader, DuplicateOrphanIdsAttachEachNodeOnce) {
    // Two orphans share a file id: each is its own node and attaches once.
    load(state, header() + row(11, 5, 10, 1) + row(11, 5, 10, 1) + row(10, 5, 0, 0));
    NPnode* parent = fileNode(10);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->child_count, 2);
    EXPECT_NE(parent->child_list_id[0], parent->child_list_id[1]);
    expectForest(state);
}

TEST_F(TableReader, RowsOfThePermanentNodesUpdateThemInPlace) {
    const std::string out =
        load(state, header() + row(1, 0, 0, 0) + row(2, 1, 0, 0, {{29, "5"}}) + row(4, 1, 2, 1, {{30, "6"}}) +
                        row(7, 6, 0, 0, {{31, "7"}}) + row(9, 1, 2, 1));
    EXPECT_EQ(state->node_count, 8);  // only the camera with file id 9 is new
    EXPECT_EQ(root(1)->translate.x, 5.0f);
    EXPECT_EQ(root(1)->child_list_id[1]->translate.y, 6.0f);
    EXPECT_EQ(root(2)->translate.z, 7.0f);
    ASSERT_EQ(root(1)->child_count, 5);
    EXPECT_EQ(root(1)->child_list_id[4], fileNode(9));
}

TEST_F(TableReader, ChildIndexFromAFileNamesAChild) {
    load(state, header() + row(10, 5, 0, 0, {{8, "1000"}}) + row(11, 5, 10, 1, {{8, "-3"}}));
    EXPECT_EQ(fileNode(10)->child_index, 0);
    EXPECT_EQ(fileNode(11)->child_index, 0);
}

TEST_F(TableReader, VersionOneTableIsConvertedAndSelectsTheCurrentCamera) {
    const float k = 57.29578f;
    const std::string text = "\r\n" + header() + row(2, 1, 0, 0, {{8, "2"}}) +
                             row(3, 1, 2, 1, {{38, "0.5"}, {39, "0.25"}, {40, "9"}}) + row(7, 6, 0, 0) +
                             row(20, 8, 0, 0, {{81, "41.9"}}) + row(21, 5, 20, 1, {{39, "1"}}) +
                             row(22, 5, 21, 2, {{29, "4"}, {38, "0.5"}, {35, "0.1"}});
    const std::string out = load(state, text);
    EXPECT_EQ(out.rfind("File Version 1 Contents:\n", 0), 0u);
    // Camera: tilt and heading from radians.
    NPnode* camera = fileNode(3);
    EXPECT_FLOAT_EQ(camera->rotate.x, 90.0f - 0.5f * k);
    EXPECT_FLOAT_EQ(camera->rotate.y, 0.25f * k);
    EXPECT_EQ(camera->rotate.z, 0.0f);
    // Grid: the old scale, exactly these bit patterns.
    uint32_t bits[3];
    std::memcpy(bits, &root(2)->scale, sizeof bits);
    EXPECT_EQ(bits[0], 0x3EAAAAAAu);
    EXPECT_EQ(bits[1], 0x3EAAAAAAu);
    EXPECT_EQ(bits[2], 0x3EFFFFFFu);
    EXPECT_EQ(root(2)->segments.z, 1);
    EXPECT_EQ(root(2)->texture_id, 1);
    // Pin root (type 8 read as 5) with the first child made for it; the
    // level-1 row maps onto that child.
    NPnode* pin_root = fileNode(20);
    ASSERT_NE(pin_root, nullptr);
    EXPECT_EQ(pin_root->type, kNPnodePin);
    EXPECT_EQ(pin_root->record_id, 41);
    ASSERT_EQ(pin_root->child_count, 1);
    EXPECT_EQ(pin_root->child_list_id[0], fileNode(21));
    EXPECT_FLOAT_EQ(fileNode(21)->rotate.z, -k);
    NPnode* leaf = fileNode(22);
    EXPECT_FLOAT_EQ(leaf->translate.z, 4.0f);
    EXPECT_FLOAT_EQ(leaf->translate.x, 0.5f * k - 90.0f);
    EXPECT_FLOAT_EQ(leaf->translate_rate.x, 0.1f * k);
    EXPECT_EQ(leaf->rotate.x, 0.0f);
    EXPECT_EQ(leaf->rotate_rate.x, 0.0f);
    EXPECT_EQ(leaf->rotate_vec.z, 1.0f);
    EXPECT_EQ(leaf->line_width, 1.0f);
    // The camera root's current child (child_index 2) becomes the camera.
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(state->active_camera, root(1)->child_list_id[2]);
    EXPECT_EQ(state->active_node, state->active_camera);
}

}  // namespace

// Data import: tables of small data sets and the trees, rings, positions,
// sizes and colours they must become; the automatic mapping and its command
// line; the store's limits and every refusal with its one line (the scene
// untouched); the key file; and the whole road through files: quor import,
// the saved table loaded back with its key, a data table given to the loader.
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/import_main.h"
#include "core/io_fixture.h"
#include "io/data_import.h"
#include "io/scene_key_file.h"
#include "scene/color_scale.h"
#include "scene/node_store.h"

namespace {

// Feeds small CSV texts through the import and checks the pins and rings that come out. In most
// tests import() reads the text into a table with npDataRead and hands it to npDataImport, which
// builds nodes in the fixture's state and fills the key, the notes or the error line; trees(),
// ringIds() and role() then read the result back. These results are shared members, so a test
// looks at them before its next import. An import adds to the scene already there, so tests that
// import case after case call reset() in between. The last tests go through real files instead,
// with runImport() and the scene loader.
class DataImport : public NPioTest {
protected:
    // Reads and imports `text`; true when the import went through.
    bool import(const std::string& text, const NPdataMapping& mapping = {}) {
        // Cleared here so that a second import in the same test shows its own notes and refusal,
        // with nothing left over from the one before.
        notes.clear();
        error.clear();
        // A text that cannot be read stops here with the reason in error. The scene has not been
        // touched and console still holds what the previous import printed. The read options, such
        // as the decimal mark and the row limit, travel inside the mapping.
        if (!npDataRead(&data, "d.csv", text.data(), text.size(), mapping.read, &error)) return false;
        bool done = false;
        // The result comes out through done, captured by reference, because npCaptureStdout
        // returns the printed text and not what the body returns.
        console = npCaptureStdout([&] { done = npDataImport(state, &data, mapping, "s.csv", &key, &notes, &error); });
        return done;
    }

    // A fresh start-up scene for the next case of a table.
    void reset() {
        // Runs the fixture's own end and start again within one test. The members below are not
        // part of that: key and data keep their last contents until the next import, so node
        // pointers taken before the call belong to the old scene and must be fetched again with
        // trees().
        TearDown();
        SetUp();
    }

    // Builds a mapping from role and column pairs; roles left out keep their default. The column
    // is the text a user would type, so it can be a header name or a number counted from 1: "1"
    // and "station" pick the same column in the tree test.
    static NPdataMapping roles(std::initializer_list<std::pair<NProle, const char*>> given) {
        NPdataMapping mapping;
        for (const auto& [role, column] : given) mapping.role[role] = column;
        return mapping;
    }

    // Pin trees made by the import, in root order.
    std::vector<NPnode*> trees() const {
        // The roots before kNProotFirstPin belong to the start-up scene, so they are skipped. The
        // vector is a copy of the pointers; the nodes themselves stay in the state.
        return std::vector<NPnode*>(state->root_list + kNProotFirstPin, state->root_list + state->root_count);
    }
    // Rings come in child order, which is the order they hang on the pin, so comparing this list
    // checks both which rows a tree took and how they were sorted.
    static std::vector<int> ringIds(const NPnode* tree) {
        std::vector<int> ids;
        for (int c = 0; c < tree->child_count; ++c) ids.push_back(tree->child_list_id[c]->record_id);
        return ids;
    }
    // A missing role is reported but does not end the test, since a fatal ASSERT cannot be used in
    // a function that returns a value. The static empty role gives the caller a valid reference to
    // go on with.
    const NPkeyRole& role(const char* name) const {
        const NPkeyRole* found = npSceneKeyRole(key, name);
        EXPECT_NE(found, nullptr) << name;
        static const NPkeyRole none;
        return found ? *found : none;
    }

    // What the last import() left behind, for the checks that follow it.
    NPdataTable data;
    NPsceneKey key;
    std::vector<std::string> notes;
    std::string error, console;
};

// ------------------------------------------------------- trees and rings

TEST_F(DataImport, GroupsRowsIntoTreesAndOrdersRings) {
    // The rows of A and B alternate, so grouping has to gather rows that do not stand together.
    // With no id column a record id is the row number from 1: B owns rows 1, 3 and 7, A owns 2, 4
    // and 6, and C owns 5.
    const std::string text =
        "station,month,temp,mname\n"
        "B,10,5,Oct\nA,2,1,Feb\nB,9,6,Sep\nA,1,0,Jan\nC,,2,none\nA,10,3,Oct\nB,NA,4,x\n";
    // Trees stand in the order their names first appear, so B comes before A. In the numeric case
    // B's months are 10, 9 and NA, which puts row 3 first, then row 1, and row 7 last.
    const struct {
        const char* what;
        NPdataMapping mapping;
        std::vector<std::vector<int>> rings;  // record ids (row numbers) of each tree's rings
    } cases[] = {
        {"one tree per row", roles({}), {{1}, {2}, {3}, {4}, {5}, {6}, {7}}},
        {"tree, file order", roles({{kNProleTree, "station"}}), {{1, 3, 7}, {2, 4, 6}, {5}}},
        // numerically: 9 before 10 (text order would put "10" first); missing last
        {"tree, numeric ring", roles({{kNProleTree, "1"}, {kNProleRing, "month"}}), {{3, 1, 7}, {4, 2, 6}, {5}}},
        // text rings in first-seen order over the whole file: Oct, Feb, Sep, Jan
        {"tree, text ring", roles({{kNProleTree, "station"}, {kNProleRing, "mname"}}), {{1, 3, 7}, {6, 2, 4}, {5}}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(import(text, c.mapping)) << c.what << ": " << error;
        std::vector<std::vector<int>> rings;
        for (const NPnode* tree : trees()) rings.push_back(ringIds(tree));
        EXPECT_EQ(rings, c.rings) << c.what;
        expectForest(state);
        // Without a fresh scene trees() would also return the pins of the cases before.
        reset();
    }
}

TEST_F(DataImport, GroupTreesCarryNegativeIdsAndLabels) {
    // The rings use the row numbers 1 to 3 as record ids, so the trees that stand for a whole
    // group count down from -1. Both kinds can then share one label map without a clash.
    ASSERT_TRUE(import("city,v\nOslo,1\nRome,2\nOslo,3\n", roles({{kNProleTree, "city"}, {kNProleLabel, "v"}})));
    const std::vector<NPnode*> made = trees();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->record_id, -1);
    EXPECT_EQ(made[1]->record_id, -2);
    EXPECT_EQ(key.labels.at(-1), "Oslo");
    EXPECT_EQ(key.labels.at(-2), "Rome");
    EXPECT_EQ(key.labels.at(3), "3");  // a ring's label from --label
}

TEST_F(DataImport, WideTableMakesARingPerColumn) {
    const std::string text = "name,JAN,FEB,MAR,note\nx,1,2,3,a\ny,4,,10,b\n";
    // Four ways to name the same columns 2 to 4: a range of names, a range of numbers counted from
    // 1, a list with a range in it, and numbers mixed with a name. They must give the same trees.
    for (const char* rings : {"JAN-MAR", "2-4", "JAN,FEB-MAR", "2,3,MAR"}) {
        NPdataMapping mapping = roles({{kNProleLabel, "name"}});
        mapping.rings = rings;
        ASSERT_TRUE(import(text, mapping)) << rings << ": " << error;
        const std::vector<NPnode*> made = trees();
        ASSERT_EQ(made.size(), 2u) << rings;
        ASSERT_EQ(made[1]->child_count, 3) << rings;
        EXPECT_EQ(made[1]->record_id, 2);
        // The cells of one row are one record, so its three rings share the row's id with the pin,
        // and the single label "y" under id 2 serves them all.
        EXPECT_EQ(ringIds(made[1]), (std::vector<int>{2, 2, 2}));
        // One range over every cell: 1 is the smallest ring, 10 the largest,
        // the empty cell the smallest and grey.
        EXPECT_FLOAT_EQ(made[0]->child_list_id[0]->scale.x, 0.3f);
        // Row 2 holds 4, empty and 10. The 10 is the largest value in the whole table and gets the
        // largest ring, although column MAR alone would have given the same row its own range.
        EXPECT_FLOAT_EQ(made[1]->child_list_id[2]->scale.x, 1.5f);
        EXPECT_FLOAT_EQ(made[1]->child_list_id[1]->scale.x, 0.3f);
        const NPrgb8 grey = npColorScaleMissing();
        EXPECT_EQ(made[1]->child_list_id[1]->color.r, grey.r);
        // The key keeps the column text as it was given, not a resolved list of names.
        EXPECT_EQ(role("size").column, rings);
        EXPECT_EQ(key.labels.at(2), "y");
        reset();
    }
}

// No ring column is given, so the rows keep their file order: ring 0 is the row with v = 0 and
// ring 24 the last one. The 25 rings have to share the pin's length of 165 between them.
TEST_F(DataImport, RingsSpreadDownThePin) {
    std::string text = "t,v\n";
    for (int i = 0; i < 25; ++i) text += "a," + std::to_string(i) + "\n";
    ASSERT_TRUE(import(text, roles({{kNProleTree, "t"}})));
    const NPnode* tree = trees().at(0);
    ASSERT_EQ(tree->child_count, 25);
    EXPECT_FLOAT_EQ(tree->child_list_id[0]->translate.x, 0.0f);
    EXPECT_FLOAT_EQ(tree->child_list_id[24]->translate.x, -165.0f);  // the pin's length, never past its foot
    EXPECT_FLOAT_EQ(tree->child_list_id[24]->translate.y, 0.0f);
}

// ---------------------------------------------------------------- scales

TEST_F(DataImport, ScalesSizesColoursAndThickness) {
    // Without a tree column the four rows become four pins with one ring, so ring i below is data
    // row i + 1. Row 2 has a stray text in w, and row 4 has empty cells in v and t.
    const std::string text = "v,w,kind,t\n1,10,b,0\n10,x,a,5\n100,1000,b,10\n,100,,\n";
    NPdataMapping mapping = roles({{kNProleSize, "v"}, {kNProleColor, "w"}, {kNProleThickness, "t"}});
    // Only the colour is on a log scale; size and thickness stay linear, which shows that the
    // setting belongs to one role.
    mapping.log[kNProleColor] = true;
    ASSERT_TRUE(import(text, mapping)) << error;
    std::vector<const NPnode*> rings;
    for (const NPnode* tree : trees()) rings.push_back(tree->child_list_id[0]);
    ASSERT_EQ(rings.size(), 4u);
    // Linear size: 1 -> 0.3, 100 -> 1.5, 10 a tenth of the way; missing smallest.
    EXPECT_FLOAT_EQ(rings[0]->scale.x, 0.3f);
    // The value 10 lies (10 - 1) / (100 - 1) = 9/99 of the way through the range, so the ring is
    // 0.3 + 1.2 * 0.0909, about 0.409.
    EXPECT_FLOAT_EQ(rings[1]->scale.x, static_cast<float>(0.3 + 1.2 * 9.0 / 99.0));
    EXPECT_FLOAT_EQ(rings[2]->scale.x, 1.5f);
    EXPECT_FLOAT_EQ(rings[3]->scale.x, 0.3f);
    // Log colour over 10..1000: 100 is the middle of viridis; "x" is missing.
    const NPrgb8 low = npColorScaleSequential(0.0), mid = npColorScaleSequential(0.5),
                 high = npColorScaleSequential(1.0), grey = npColorScaleMissing();
    EXPECT_EQ(rings[0]->color.r, low.r);
    EXPECT_EQ(rings[1]->color.g, grey.g);
    EXPECT_EQ(rings[2]->color.b, high.b);
    // On the log scale 10, 100 and 1000 are 1, 2 and 3, so 100 lands at (2 - 1) / (3 - 1) = 0.5.
    // On a linear scale it would sit near 0.09.
    EXPECT_EQ(rings[3]->color.g, mid.g);
    EXPECT_EQ(rings[3]->color.a, 255);
    // Thickness 5 is halfway between 0 and 10, so the ratio is halfway between 0.03 and 0.3, which
    // is 0.165.
    EXPECT_FLOAT_EQ(rings[1]->ratio, static_cast<float>((0.03 + 0.3) / 2.0));
    EXPECT_EQ(role("color").scale, NPscale::kLog);
    EXPECT_DOUBLE_EQ(role("color").min, 10.0);
    EXPECT_DOUBLE_EQ(role("color").max, 1000.0);
    EXPECT_DOUBLE_EQ(role("size").max, 100.0);
    // The whole list is compared, so this also shows that the empty cells of row 4 raise no note;
    // the stray text does.
    EXPECT_EQ(notes, (std::vector<std::string>{"d.csv row 2, column \"w\": \"x\" is not a number, read as missing"}));
}

TEST_F(DataImport, TextColoursAreCategoriesInFirstSeenOrder) {
    // "b" comes before "a" in the file, so it must take category 0; sorting by name would swap the
    // two. NA counts as missing, gets grey and adds no category, which leaves two.
    ASSERT_TRUE(import("kind\nb\na\nb\nNA\n", roles({{kNProleColor, "kind"}})));
    const NPkeyRole& colour = role("color");
    EXPECT_FALSE(colour.numeric);
    ASSERT_EQ(colour.categories.size(), 2u);
    EXPECT_EQ(colour.categories[0].name, "b");
    EXPECT_EQ(colour.categories[1].name, "a");
    const std::vector<NPnode*> made = trees();
    const NPrgb8 first = npColorScaleCategory(0), second = npColorScaleCategory(1), grey = npColorScaleMissing();
    EXPECT_EQ(made[0]->child_list_id[0]->color.r, first.r);
    EXPECT_EQ(made[1]->child_list_id[0]->color.r, second.r);
    EXPECT_EQ(made[2]->child_list_id[0]->color.r, first.r);
    EXPECT_EQ(made[3]->child_list_id[0]->color.r, grey.r);
    // The key carries the colour that the ring was drawn with, so a legend made from it matches
    // the scene.
    EXPECT_EQ(colour.categories[1].r, second.r);
}

// ----------------------------------------------------------------- positions

TEST_F(DataImport, LatLonPlacesTreesOnTheEarthFrame) {
    // Semicolons separate the fields here because the comma is the decimal mark: "-78,5" must
    // arrive as -78.5 and not as two cells.
    const std::string text = "name;lat;lon\nQuito;-0,2;-78,5\nNowhere;95;10\nTromso;69,6;18,9\n";
    NPdataMapping mapping = roles({{kNProleLat, "lat"}, {kNProleLon, "lon"}});
    mapping.read.decimal = ',';
    ASSERT_TRUE(import(text, mapping)) << error;
    const std::vector<NPnode*> made = trees();
    // The tree with latitude 95 is still made. Its longitude of 10 is good, but a position needs
    // both coordinates, so the second note counts the tree as one without a position.
    ASSERT_EQ(made.size(), 3u);
    // Longitude becomes x and latitude y, in degrees and without scaling.
    EXPECT_FLOAT_EQ(made[0]->translate.x, -78.5f);
    EXPECT_FLOAT_EQ(made[0]->translate.y, -0.2f);
    EXPECT_FLOAT_EQ(made[2]->translate.x, 18.9f);
    EXPECT_FLOAT_EQ(made[2]->translate.y, 69.6f);
    // The grid is the map: 12 x 6 cells of 30 degrees, the earth image under it.
    EXPECT_EQ(state->root_list[kNProotGrid]->segments.x, kNPgeoCellsX);
    EXPECT_EQ(state->root_list[kNProotGrid]->segments.y, kNPgeoCellsY);
    EXPECT_EQ(key.ground, kNPearthImage);
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "d.csv row 2, column \"lat\": \"95\" is outside -90 to 90, read as missing",
                         "d.csv: 1 trees have no position and stand where the program places new pins"}));
}

// Enough trees that their places are found in slices side by side: each
// tree still stands on its first row with both coordinates good, and each
// note names the first troubled cell in file order, counting them all.
TEST_F(DataImport, ManyTreesArePlacedAsOneByOne) {
    // Tree t owns rows 2t + 1 and 2t + 2. The first row is at longitude 10 and the second at 20,
    // so x alone tells which row placed the tree.
    std::string text = "tree,lat,lon\n";
    for (int t = 0; t < 6000; ++t) {
        const std::string name = "T" + std::to_string(t);
        // Three first rows have a latitude that is not a number and tree 4000 has one out of
        // range. These are two kinds of trouble with separate notes and separate counts.
        const bool bad = t == 1500 || t == 3100 || t == 5900;
        text += name + "," + (bad ? "x" : t == 4000 ? "95" : std::to_string(t % 90)) + ",10\n";
        text += name + ",-" + std::to_string(t % 80) + ",20\n";
    }
    ASSERT_TRUE(import(text, roles({{kNProleTree, "tree"}, {kNProleLat, "lat"}, {kNProleLon, "lon"}}))) << error;
    const std::vector<NPnode*> made = trees();
    ASSERT_EQ(made.size(), 6000u);
    for (int t : {0, 1499, 1500, 3100, 4000, 5900, 5999}) {
        // These four fall back to their second row: tree 1500 stands at longitude 20 and latitude
        // -(1500 % 80) = -60. Tree 1499 keeps its first row, at longitude 10 and latitude 1499 %
        // 90 = 59.
        const bool second = t == 1500 || t == 3100 || t == 5900 || t == 4000;
        EXPECT_FLOAT_EQ(made[static_cast<size_t>(t)]->translate.x, second ? 20.0f : 10.0f) << t;
        EXPECT_FLOAT_EQ(made[static_cast<size_t>(t)]->translate.y,
                        second ? -static_cast<float>(t % 80) : static_cast<float>(t % 90))
            << t;
    }
    // Tree 1500 is the first bad one, and its first row is 2 * 1500 + 1 = 3001; tree 4000 gives
    // row 8001 the same way. No note speaks of trees without a position, since the second rows
    // placed them.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "d.csv row 3001, column \"lat\": \"x\" is not a number, read as missing (3 cells in all)",
                         "d.csv row 8001, column \"lat\": \"95\" is outside -90 to 90, read as missing"}));
}

// A table large enough that the trees are grouped beside the channels and
// record ids, and placed beside the labels: the notes still come in the
// order the steps run one by one (a full tree, position, record id, size),
// each with the first troubled cell, and every label is taken.
TEST_F(DataImport, ALargeImportNotesAndLabelsAsOneByOne) {
    // 1400 trees of 25 rows fill the first 35,000 rows, and the tree "full" adds 270 more, four
    // over the 266 a pin holds.
    constexpr int kTrees = 1400, kRings = 25, kFull = kNPnodeChildMax + 4;
    std::string text = "tree,lat,lon,id,v,name\n";
    // The loop counts from 0 and the notes count rows from 1, so the bad cell put in at row 700 *
    // 25 = 17500 is reported as row 17501. Ids start at 100000 to keep them apart from the row
    // numbers that replace the two bad ones.
    for (int row = 0; row < kTrees * kRings + kFull; ++row) {
        const int t = row / kRings;
        text += (t < kTrees ? "T" + std::to_string(t) : std::string("full")) + "," +
                (row == 700 * kRings ? "x" : "10") + ",20," +
                (row == 40 || row == 30000 ? "2.5" : std::to_string(row + 100000)) + "," +
                (row == 900 || row == 20000 ? "abc" : std::to_string(row % kRings)) + ",n" + std::to_string(row) + "\n";
    }
    ASSERT_TRUE(import(text, roles({{kNProleTree, "tree"},
                                    {kNProleLat, "lat"},
                                    {kNProleLon, "lon"},
                                    {kNProleId, "id"},
                                    {kNProleSize, "v"},
                                    {kNProleLabel, "name"}})))
        << error;
    // 1400 trees of 1 + 25 nodes are 36,400; "full" adds its pin and the 266 rings it keeps, which
    // makes 36,667. The scene's own seven nodes come on top.
    const int made = kTrees * (1 + kRings) + 1 + kNPnodeChildMax;
    EXPECT_EQ(state->node_count, 7 + made);
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  "d.csv tree \"full\" has 270 rows, a pin holds 266: kept the first, left out 4",
                  "d.csv row 17501, column \"lat\": \"x\" is not a number, read as missing",
                  "d.csv row 41, column \"id\": \"2.5\" is not a whole number, the row number is its record id (2 "
                  "cells in all)",
                  "d.csv row 901, column \"v\": \"abc\" is not a number, read as missing (2 cells in all)"}));
    // There is one label for each node made, so the four rows left out have none. This must stand
    // before the lookups below, since operator[] would add an entry for an id that is not there.
    EXPECT_EQ(key.labels.size(), static_cast<size_t>(made));
    EXPECT_EQ(key.labels[-1], "T0");
    EXPECT_EQ(key.labels[-kTrees - 1], "full");
    EXPECT_EQ(key.labels[100000], "n0");
    EXPECT_EQ(key.labels[41], "n40");  // the row number stands in for "2.5"
    // The last ring kept is row 35,265 counted from 0, so its id is 135,265 and its label
    // "n35265".
    EXPECT_EQ(key.labels[99999 + kTrees * kRings + kNPnodeChildMax], "n" + std::to_string(kTrees * kRings + 265));
}

TEST_F(DataImport, XYFitTheGridKeepingTheAspect) {
    ASSERT_TRUE(import("x,y\n0,0\n100,50\n50,25\n", roles({{kNProleX, "x"}, {kNProleY, "y"}})));
    const std::vector<NPnode*> made = trees();
    // One factor serves both axes: the wider side, x from 0 to 100, fills 240 units, a factor of
    // 2.4. Centred on (50, 25), the first point lands at (0 - 50) * 2.4 = -120 and (0 - 25) * 2.4
    // = -60. Fitting y on its own would have broken the shape of the data.
    EXPECT_FLOAT_EQ(made[0]->translate.x, -120.0f);
    EXPECT_FLOAT_EQ(made[0]->translate.y, -60.0f);
    EXPECT_FLOAT_EQ(made[1]->translate.x, 120.0f);
    EXPECT_FLOAT_EQ(made[2]->translate.x, 0.0f);
    EXPECT_TRUE(key.ground.empty());
    EXPECT_EQ(state->root_list[kNProotGrid]->segments.y, 12);  // the ground stays as it was
}

// ----------------------------------------------------------- automatic mapping

TEST_F(DataImport, AutomaticMappingAndItsCommandLine) {
    // The headers are matched without regard to case. In the third case pop runs from 100 to
    // 200000, over three decades, and gets a log scale, while gdp has a negative value and stays
    // linear. In the fourth, latitude and longitude win the position, so X and Y are left to drive
    // size and colour.
    const struct {
        std::string header_and_rows;
        const char* command;
    } cases[] = {
        {"name,lat,lon,value\nBerlin,52.5,13.4,3\nParis,48.9,2.3,2\n",
         "quor import d.csv --lat lat --lon lon --size value --label name -o s.csv"},
        {"station,Month,Temp,Rain,id\nA,1,5,20,7\nA,2,6,30,8\n",
         "quor import d.csv --tree station --ring Month --size Temp --color Rain --id id -o s.csv"},
        // names ending in lat and lon; a value spanning three decades gets a log scale
        {"country,year,centroid_lat,Centroid Lon,pop,gdp\nA,1952,1,2,100,5\nA,1957,1,2,200000,-1\n",
         "quor import d.csv --tree country --ring year --lat centroid_lat --lon 'Centroid Lon' --size pop --color gdp "
         "--log size -o s.csv"},
        {"Latitude,Longitude,X,Y\n1,2,3,4\n",
         "quor import d.csv --lat Latitude --lon Longitude --size X --color Y -o s.csv"},
        {"x,y,first name\n1,2,Ann Lee\n", "quor import d.csv --x x --y y --label 'first name' -o s.csv"},
        {"only\ntext\n", "quor import d.csv --label only -o s.csv"},
    };
    for (const auto& c : cases) {
        NPdataTable read;
        std::string failed;
        ASSERT_TRUE(npDataRead(&read, "d.csv", c.header_and_rows.data(), c.header_and_rows.size(), {}, &failed));
        NPdataMapping mapping;
        npDataMappingAuto(read, &mapping);
        // The command is the readable form of the whole mapping, so comparing it checks the roles
        // and log scales at once. Names with a blank are quoted, so that a shell would keep them
        // as one argument.
        EXPECT_EQ(npDataMappingCommand(mapping, "d.csv", "s.csv"), c.command);
    }
}

// ------------------------------------------------------- limits and refusals

TEST_F(DataImport, RefusesBadMappingsWithOneLineAndChangesNothing) {
    const std::string text = "name,lat,lon,v\na,1,2,3\n";
    // The range lat-lon is a good one, so this mapping is refused for joining --size with --rings.
    // The one below it runs backwards, from the third column to the second, and fails as a range.
    NPdataMapping wide = roles({{kNProleSize, "v"}});
    wide.rings = "lat-lon";
    NPdataMapping bad_range;
    bad_range.rings = "lon-lat";
    const struct {
        NPdataMapping mapping;
        const char* line;
    } cases[] = {
        {roles({{kNProleSize, "value"}}), "d.csv has no column \"value\" (--size); its columns are: name, lat, lon, v"},
        {roles({{kNProleTree, "5"}}), "d.csv has no column \"5\" (--tree); its columns are: name, lat, lon, v"},
        {bad_range, "d.csv has no column or range \"lon-lat\" (--rings); its columns are: name, lat, lon, v"},
        {roles({{kNProleLat, "lat"}}), "--lat and --lon go together: give both or neither"},
        {roles({{kNProleY, "v"}}), "--x and --y go together: give both or neither"},
        {roles({{kNProleLat, "lat"}, {kNProleLon, "lon"}, {kNProleX, "v"}, {kNProleY, "v"}}),
         "--lat/--lon and --x/--y place trees both ways: give one pair"},
        {wide, "--size cannot go with --rings: in a wide table each row is a tree and its cells drive size and colour"},
    };
    // One scene serves all the cases without a reset: a refusal that changed anything would show
    // in the table text at once.
    const std::string before = table(state);
    for (const auto& c : cases) {
        EXPECT_FALSE(import(text, c.mapping)) << c.line;
        EXPECT_EQ(error, c.line);
        EXPECT_EQ(table(state), before);
    }
}

TEST_F(DataImport, MoreTreesThanTheStoreHoldsAreRefusedWithBothCounts) {
    std::string text = "v\n";
    // Each row becomes a pin with one ring, so 16,383 rows need 32,766 nodes. The nodes would fit;
    // it is the roots that run out, because the start-up scene already holds three of the 16,383.
    for (int i = 0; i < kNPnodeRootMax; ++i) text += std::to_string(i) + "\n";
    const std::string before = table(state);
    EXPECT_FALSE(import(text));
    EXPECT_EQ(error,
              "d.csv makes 16383 trees of 32766 nodes; the scene has room for 16380 more trees and 262137 more "
              "nodes; --limit 16380 imports the first 16380 rows");
    EXPECT_EQ(table(state), before);
    NPdataMapping limited;
    // The limit that the refusal suggests must really work: 16,380 trees and the three start-up
    // roots fill the root list exactly. The same scene is used again, since the refusal left it
    // alone.
    limited.read.limit = 16380;
    ASSERT_TRUE(import(text, limited)) << error;
    EXPECT_EQ(state->root_count, kNPnodeRootMax);
}

TEST_F(DataImport, AFullTreeKeepsItsFirstRows) {
    std::string text = "t,n\n";
    // Rows of a and b alternate, so the i-th row of a is file row 2i - 1. The last one kept, i =
    // 266, is row 531.
    for (int i = 1; i <= kNPnodeChildMax + 4; ++i) text += "a," + std::to_string(i) + "\nb," + std::to_string(i) + "\n";
    // A tree that comes after the two full ones must still be made.
    text += "c,1\n";
    ASSERT_TRUE(import(text, roles({{kNProleTree, "t"}}))) << error;
    const std::vector<NPnode*> made = trees();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->child_count, kNPnodeChildMax);
    EXPECT_EQ(made[0]->child_list_id[kNPnodeChildMax - 1]->record_id, 2 * kNPnodeChildMax - 1);
    // Two trees overflow, but there is one note: it names the first and gives the totals, 4 + 4 =
    // 8 rows.
    EXPECT_EQ(
        notes,
        (std::vector<std::string>{
            "d.csv tree \"a\" has 270 rows, a pin holds 266: kept the first, left out 4 (8 rows of 2 trees in all)"}));
}

TEST_F(DataImport, NonNumericIdsFallBackToRowNumbers) {
    ASSERT_TRUE(import("code,v\n17,1\nA9,2\n2.5,3\n", roles({{kNProleId, "code"}})));
    std::vector<int> ids;
    for (const NPnode* tree : trees()) ids.push_back(tree->record_id);
    // 17 is taken as it is. "A9" and "2.5" are not whole numbers, so rows 2 and 3 use their row
    // numbers, and one note covers both cells.
    EXPECT_EQ(ids, (std::vector<int>{17, 2, 3}));
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  "d.csv row 2, column \"code\": \"A9\" is not a whole number, the row number is its record id (2 "
                  "cells in all)"}));
}

// ------------------------------------------------------------------ key file

TEST_F(DataImport, KeyFileRoundTripAndRefusals) {
    NPdataMapping mapping = roles({{kNProleColor, "kind"}, {kNProleSize, "v"}, {kNProleLabel, "kind"}});
    mapping.url = "https://example.org/r?id={id}";
    // The quotes inside the name make the key writer escape them, so the round trip shows that
    // they come back unchanged.
    ASSERT_TRUE(import("kind,v\nwet \"x\",1\ndry,2\n", mapping));
    NPsceneKey back;
    std::string why;
    ASSERT_TRUE(npSceneKeyParse(npSceneKeyText(key), &back, &why)) << why;
    // Writing the parsed key again and comparing the texts covers whatever the key file stores,
    // beyond the few fields checked one by one below.
    EXPECT_EQ(npSceneKeyText(back), npSceneKeyText(key));
    EXPECT_EQ(back.labels.at(1), "wet \"x\"");
    EXPECT_EQ(back.record_url, "https://example.org/r?id={id}");
    EXPECT_EQ(back.roles.size(), key.roles.size());
    const NPkeyRole* colour = npSceneKeyRole(back, "color");
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->categories.size(), 2u);
    EXPECT_EQ(colour->categories[1].name, "dry");

    // The cases go from a wrong outer shape to a wrong value deep inside: 300 does not fit a
    // colour channel, and the byte 0xff in the last one can never occur in UTF-8 text.
    const struct {
        const char* text;
        const char* why;
    } bad[] = {
        {"[1]", "not a JSON object"},
        {"{\"source\": 3}", "\"source\" is not a text"},
        {"{\"labels\": {\"x\": \"a\"}}", "label \"x\" is not a record id with a text"},
        {"{\"roles\": [{\"scale\": \"cubic\"}]}", "\"scale\" is neither linear nor log"},
        {"{\"roles\": [{\"categories\": [{\"name\": \"a\", \"color\": [1, 2, 300]}]}]}",
         "a category colour is not [r, g, b]"},
        {"{\"source\": \"\xff\"}", "not a JSON object"},
    };
    for (const auto& b : bad) {
        // Parsing into a filled copy shows that a refused text does not empty the key that was
        // there.
        NPsceneKey kept = back;
        EXPECT_FALSE(npSceneKeyParse(b.text, &kept, &why)) << b.text;
        EXPECT_EQ(why, b.why);
        EXPECT_EQ(kept.labels.size(), back.labels.size());
    }
    // A .csv ending in either case is replaced by .key.json; another ending stays and .key.json is
    // added after it.
    for (const auto& [table_path, key_path] : std::vector<std::pair<std::string, std::string>>{
             {"a/SCENE.csv", "a/SCENE.key.json"}, {"QUOR0001.CSV", "QUOR0001.key.json"}, {"t.tab", "t.tab.key.json"}})
        EXPECT_EQ(npSceneKeyPath(table_path), key_path);
}

// ------------------------------------------------------------ through files

int runImport(std::vector<std::string> args, std::string* console) {
    // Puts the command's name in argv[0], where npImportMain gets it. This has to come before the
    // pointers are collected, since the insert moves the strings. The arguments are taken by
    // value, so the pointers stay good for the whole call.
    args.insert(args.begin(), "import");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int status = -1;
    *console = npCaptureStdout([&] { status = npImportMain(static_cast<int>(argv.size()), argv.data()); });
    return status;
}

TEST_F(DataImport, ImportCommandWritesATableThatLoadsBackWithItsKey) {
    writeFile(path("w.csv"), "site,month,temp\nA,1,3.5\nA,2,4\nB,1,-1\n");
    std::string console;
    ASSERT_EQ(
        runImport({path("w.csv"), "--tree", "site", "--ring", "month", "--size", "temp", "-o", path("w.scene.csv")},
                  &console),
        0)
        << console;
    ASSERT_TRUE(std::filesystem::exists(path("w.scene.key.json")));
    // The table is loaded into a second state, so nothing the test's own scene holds can make the
    // load look right.
    NPstate* copy = nullptr;
    npCaptureStdout([&] { copy = npStateNew(); });
    const std::string loaded = npCaptureStdout([&] { npFileLoad(copy, loadName("w.scene.csv").c_str()); });
    EXPECT_EQ(loaded.find("err"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("warning"), std::string::npos) << loaded;
    // Seven start-up nodes, two pins for the sites A and B, and three rings, one for each row.
    EXPECT_EQ(copy->node_count, 7 + 2 + 3);
    ASSERT_NE(copy->scene_key, nullptr);
    EXPECT_EQ(copy->scene_key->labels.at(-2), "B");
    // The key records the command with the bare name of the data table, while the output path
    // stays as it was typed.
    EXPECT_EQ(copy->scene_key->command,
              "quor import w.csv --tree site --ring month --size temp -o " + path("w.scene.csv"));
    // Saved again, the table and key come back byte for byte.
    const std::string first = readFile(path("w.scene.csv"));
    npCaptureStdout([&] { EXPECT_TRUE(npFileSave(copy, path("again.csv").c_str())); });
    // The tables are compared without their ids; the two key files must match as they are.
    EXPECT_EQ(rowsWithoutIds(readFile(path("again.csv"))), rowsWithoutIds(first));
    EXPECT_EQ(readFile(path("again.key.json")), readFile(path("w.scene.key.json")));
    // This state was made by the test and not by the fixture, so the test frees it.
    npStateFree(copy);
}

// FNV-1a of the text with every mention of `folder` cut out.
uint64_t digestWithout(std::string text, const std::string& folder) {
    // The folder can differ from run to run, so it must not reach the digest. The search starts
    // again from the front after each cut and ends when nothing is found, so folder must not be
    // empty: an empty text is found every time.
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.erase(at, folder.size());
    uint64_t hash = 14695981039346656037ULL;
    // The bytes are read as unsigned, so that one above 127 is not sign-extended and the digest is
    // the same whether plain char is signed or not.
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
    return hash;
}

// A table large enough that every step that runs side by side for large
// tables does (reading in slices, numbers in slices, many trees), with
// missing and stray cells in late rows: the console, the saved node table
// and its key are the bytes the one-pass import has always written.
TEST_F(DataImport, ALargeImportWritesTheBytesItAlwaysHas) {
    // A fixed seed and a generator written out here give the same table on each run. A change to
    // either, or to the formats below, changes the digests at the end.
    uint64_t seed = 20261222;
    const auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd,
        // which gives a number from 0 up to but not including 1.
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::string text = "tree,ring,lat,lon,v1,v2,v3\n";
    char row[160];
    for (int t = 0; t < 3000; ++t) {
        const double lat = -60.0 + 130.0 * next(), lon = -180.0 + 360.0 * next();
        for (int k = 0; k < 25; ++k) {
            // 7 and 25 share no factor, so the ring numbers of a tree are 1 to 25 once each but
            // out of order: tree 0 starts 1, 8, 15, 22, 4. The import therefore has to sort them.
            int n = std::snprintf(row, sizeof row, "T%05d,%d,%.3f,%.3f", t, (k * 7 + t) % 25 + 1, lat, lon);
            for (int v = 0; v < 3; ++v) n += std::snprintf(row + n, sizeof row - n, ",%.1f", 100.0 * next());
            text.append(row, static_cast<size_t>(n)).append("\n");
        }
        // Two more rows for tree 2000, deep in the file: one with a missing v1 and a stray text in
        // v2, and one that ends after the longitude and has no values at all.
        if (t == 2000) text += "T02000,26,1,2,NA,x,3\nT02000,27,1,2\n";
    }
    writeFile(path("big.csv"), text);
    std::string console;
    ASSERT_EQ(runImport({path("big.csv"), "--tree", "tree", "--ring", "ring", "--lat", "lat", "--lon", "lon", "--size",
                         "v1", "--color", "v2", "--thickness", "v3", "--log", "size", "-o", path("big.scene.csv")},
                        &console),
              0)
        << console;
    // The digests pin the output byte for byte without storing it. The console text is printed on
    // a mismatch, as a digest alone does not show what changed.
    EXPECT_EQ(digestWithout(console, folder), 7215916519377035364ULL) << console;
    EXPECT_EQ(digestWithout(readFile(path("big.scene.csv")), folder), 12092199056306987813ULL);
    EXPECT_EQ(digestWithout(readFile(path("big.scene.key.json")), folder), 11178473599781915361ULL);
}

TEST_F(DataImport, ImportCommandFailuresLeaveTheSceneFileAlone) {
    writeFile(path("scene.csv"), "kept");
    writeFile(path("d.csv"), "a,b\n1,2\n");
    writeFile(path("empty.csv"), "");
    // Opening a pipe to read normally waits for a writer, and this one has none, so an import that
    // simply opened it would hang the test.
    ASSERT_EQ(mkfifo(path("pipe.csv").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        // 1 is an import that was refused with its reason on the console, 2 a command line that
        // could not be used.
        int status;
        std::string line;  // printed on the console (the usage errors go to stderr)
    } cases[] = {
        {{path("d.csv"), "--size", "c", "-o", path("scene.csv")},
         1,
         "Import failed: " + path("d.csv") + " has no column \"c\" (--size); its columns are: a, b\n"},
        {{path("empty.csv"), "-o", path("scene.csv")}, 1, "Import failed: " + path("empty.csv") + " is empty\n"},
        {{path("none.csv"), "-o", path("scene.csv")},
         1,
         "Import failed: " + path("none.csv") + " cannot be opened: No such file or directory\n"},
        {{path("d.csv"), "-o", path("d.csv")}, 1, "is the data table itself"},
        {{folder, "-o", path("scene.csv")}, 1, "Import failed: " + folder + " is not a regular file\n"},
        // a pipe with no writer must be refused, not waited on
        {{path("pipe.csv"), "-o", path("scene.csv")},
         1,
         "Import failed: " + path("pipe.csv") + " is not a regular file\n"},
        {{path("d.csv"), "--log", "tree", "-o", path("scene.csv")}, 2, ""},
        {{path("d.csv"), "--url", "javascript:{id}", "-o", path("scene.csv")}, 2, ""},
        {{path("d.csv"), "--decimal", ";", "-o", path("scene.csv")}, 2, ""},
        {{path("d.csv"), "--limit", "0", "-o", path("scene.csv")}, 2, ""},
        {{path("d.csv"), "--size"}, 2, ""},
        {{path("d.csv"), "--frobnicate", "x", "-o", path("scene.csv")}, 2, ""},
        {{path("d.csv")}, 2, ""},
    };
    for (const auto& c : cases) {
        std::string console;
        EXPECT_EQ(runImport(c.args, &console), c.status) << c.args[1];
        EXPECT_NE(console.find(c.line), std::string::npos) << console;
        // Checked after each case, since the output file already exists: a failure must neither
        // empty nor replace it, and must not leave a key file beside it.
        EXPECT_EQ(readFile(path("scene.csv")), "kept");
        EXPECT_FALSE(std::filesystem::exists(path("scene.key.json")));
    }
    // One case names the data table as its own output, so the input has to be checked as well.
    EXPECT_EQ(readFile(path("d.csv")), "a,b\n1,2\n");
}

TEST_F(DataImport, TheLoaderImportsADataTableWithTheAutomaticMapping) {
    writeFile(path("cities.csv"), "name,lat,lon,value\nOslo,59.9,10.7,1\nLima,-12,-77,9\n");
    const std::string console = npCaptureStdout([&] { npFileLoad(state, loadName("cities.csv").c_str()); });
    EXPECT_NE(console.find("Mapping: quor import cities.csv --lat lat --lon lon --size value --label name -o "
                           "cities.scene.csv\n"),
              std::string::npos)
        << console;
    // Two rows make two pins with one ring each, so four nodes join the seven of the start-up
    // scene.
    EXPECT_EQ(state->node_count, 7 + 4);
    ASSERT_NE(state->scene_key, nullptr);
    EXPECT_EQ(state->scene_key->labels.at(2), "Lima");
    // A node table still loads as one; a bad data table is one line and no nodes.
    writeFile(path("bad.csv"), "a,b\n\"open\n");
    const std::string bad = npCaptureStdout([&] { npFileLoad(state, loadName("bad.csv").c_str()); });
    EXPECT_NE(bad.find("Import failed: bad.csv row 1, column \"a\": a quoted field is not closed\n"), std::string::npos)
        << bad;
    // The count is still that of the first load: the refused table added nothing and took nothing
    // away.
    EXPECT_EQ(state->node_count, 7 + 4);
    // The open dialog hands over an open file: the import names it by its path.
    writeFile(path("dialog.csv"), "name,v\nx,1\n");
    const std::string dialog =
        npCaptureStdout([&] { npFileLoadStream(state, std::fopen(path("dialog.csv").c_str(), "r")); });
    EXPECT_NE(dialog.find("Data table: dialog.csv\n"), std::string::npos) << dialog;
    // The load adds to the scene: the one row brings a pin and a ring, so 11 nodes become 13. The
    // key, in contrast, now names the new table as its source.
    EXPECT_EQ(state->node_count, 7 + 4 + 2);
    EXPECT_EQ(state->scene_key->source, "dialog.csv");
    EXPECT_TRUE(npDataTableIs("name,v\n", 7));
    // The decision is made from the first bytes of the text and their count. A header that starts
    // like a node table's, or a text that opens with a blank line, is not taken for a data table.
    EXPECT_FALSE(npDataTableIs("id,type,data\n", 13));
    EXPECT_FALSE(npDataTableIs("\r\nid", 4));
}

}  // namespace

// Loading safely: only regular files are read (a pipe, device, socket or
// folder is refused at once), no file past the largest table is read, a full
// store refuses rows in constant time and says once how many it left out,
// many bad rows print twenty lines a kind, and index fields at the ends of
// the int range are clamped on load and stepped by the keys without overflow.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>

#include "core/io_fixture.h"
#include "io/file_read.h"
#include "io/table_columns.h"
#include "io/textures.h"

namespace {

class LoadSafety : public NPioTest {
protected:
    void SetUp() override {
        NPioTest::SetUp();
        alarm(60);  // a load that waits on a pipe fails the run instead of hanging it
    }
    void TearDown() override {
        alarm(0);
        NPioTest::TearDown();
    }

    // Lines holding `piece` (the first row's line follows the echo of the
    // table's start on the same line).
    static int linesWith(const std::string& text, const std::string& piece) {
        int count = 0;
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
        return count;
    }

    // The table of a scene with one pin, its pin row's columns split out.
    std::vector<std::string> pinRowColumns() {
        NPstate* source = nullptr;
        npCaptureStdout([&] {
            source = npStateNew();
            npNodeNew(source, nullptr, kNPnodePin);
        });
        const std::string text = table(source);
        npStateFree(source);
        const size_t start = text.rfind('\n', text.size() - 3) + 1;
        std::vector<std::string> columns;
        std::stringstream row(text.substr(start, text.size() - start - 2));
        for (std::string column; std::getline(row, column, ',');) columns.push_back(column);
        return columns;
    }
    static std::string joinRow(const std::vector<std::string>& columns) {
        std::string row;
        for (const std::string& column : columns) row += (row.empty() ? "" : ",") + column;
        return row + "\r\n";
    }
    std::string header() { return table(state).substr(0, table(state).find('\n') + 1); }
};

// Regression: a pipe as a table froze the window for good in its open.
TEST_F(LoadSafety, OnlyRegularFilesAreOpened) {
    ASSERT_EQ(mkfifo(path("pipe.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(path("folder.csv"));
    std::filesystem::create_symlink("/dev/null", path("device.csv"));
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path("socket.csv").c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"pipe.csv", "Not a regular file"},
        {"folder.csv", "Is a directory"},
        {"device.csv", "Not a regular file"},
        {"socket.csv", "No such device or address"},
    };
    for (const auto& c : cases) {
        const std::string out = npCaptureStdout([&] { npFileLoad(state, path(c.name).c_str()); });
        EXPECT_NE(out.find("\nOpen File: " + path(c.name) + "\nFailed to open/create file: " + c.why +
                           "\nerr 4288 - cannot open file \nCannot open "),
                  std::string::npos)
            << out;
    }
    close(listener);
    // A stream that is not a regular file (here a pipe) is refused unread.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string out = npCaptureStdout([&] { npFileLoadStream(state, fdopen(ends[0], "r")); });
    EXPECT_EQ(out.rfind("Reading File...\nNot a regular file: pipe:[", 0), 0u) << out;
    close(ends[1]);
    EXPECT_EQ(state->node_count, 7);
}

// Regression: whole-file reads had no cap, so a huge file grew the process
// until the window stopped answering. The size is checked before reading,
// and again while reading, for a file that grows (or, like /proc files,
// says it is empty).
TEST_F(LoadSafety, FilesLargerThanTheLargestTableAreNotRead) {
    { std::ofstream(path("huge.csv")); }
    ASSERT_EQ(truncate(path("huge.csv").c_str(), static_cast<off_t>(kNPtableFileMax + 1)), 0);  // sparse
    const std::string out = npCaptureStdout([&] { npFileLoad(state, loadName("huge.csv").c_str()); });
    const std::string end =
        "huge.csv is larger than the largest node table (" + std::to_string(kNPtableFileMax) + " bytes)\n";
    EXPECT_NE(out.find("Reading File...\nerr 4289 - file too large, not read: "), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
    EXPECT_EQ(state->node_count, 7);

    const NPfileLimit small = {100, "too large: %s over %llu\n", "no memory\n"};
    NPtextBuffer buffer{};
    bool read = true;
    const std::string printed = npCaptureStdout(
        [&] { read = npFileReadWhole(std::fopen("/proc/self/status", "rb"), "status", small, &buffer); });
    EXPECT_FALSE(read);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(printed, "too large: status over 100\n");
}

// Regression: each row merged into a full store scanned the whole id table
// (a 262,142-row merge froze the window for minutes) and printed its own err
// line. The store says it is full once, and the load how many rows it left out.
TEST_F(LoadSafety, AFullStoreRefusesRowsAndSaysOnceHowManyItLeftOut) {
    std::string text = header();
    const std::vector<std::string> pin_row = pinRowColumns();
    for (int i = 0; i < 50; ++i) {
        std::vector<std::string> row = pin_row;
        row[0] = std::to_string(100 + i);
        text += joinRow(row);
    }
    npCaptureStdout([&] {
        for (NPnode* last = root(2); state->node_count < kNPnodeMax - 1;) last = npNodeNew(state, last, kNPnodePin);
    });
    int left_out = 0;
    const std::string out = npCaptureStdout([&] { left_out = npMapRead(state, text.data(), text.size(), "pins.csv"); });
    EXPECT_EQ(left_out, 50);
    EXPECT_EQ(linesWith(out, "err 4487 - kNPnodeMax hit"), 1) << out;
    EXPECT_NE(out.find("\n50 rows of pins.csv left out: the node store is full (262143 nodes)\n"), std::string::npos)
        << out;
    EXPECT_EQ(state->node_count, kNPnodeMax - 1);
    writeFile(path("pins.csv"), text);
    npCaptureStdout([&] { npFileLoad(state, path("pins.csv").c_str()); });
    EXPECT_EQ(std::string(state->status.text),
              "loaded " + path("pins.csv") + ", 0 nodes; 50 rows left out: the node store is full");
}

// Regression: a table of many bad rows printed one line for each (41,724 for
// one file). Twenty of each kind are printed, then one line counts the rest.
TEST_F(LoadSafety, ManyBadRowsPrintTwentyLinesOfEachKindAndACount) {
    const std::vector<std::string> pin_row = pinRowColumns();
    struct Kind {
        const char* line;     // how its lines start
        const char* summary;  // its closing line, before the count
        int column;           // the column made bad, and with what
        std::string value;
    };
    const Kind kinds[] = {
        {"err 4256 - scanNumRet: ", "err 4256 - short row", 50, "1.5"},
        {"err 4257 - unexpected end line size: 421", "err 4257 - unexpected end line size", 93, "421"},
        {"err 4840 - id: ", "err 4840 - unknown type", 1, "9"},
        {"err 4833 - id: ", "err 4833 - id out of range", 0, "300000"},
    };
    for (const Kind& kind : kinds) {
        std::string text = header();
        for (int i = 0; i < 50; ++i) {
            std::vector<std::string> row = pin_row;
            row[0] = std::to_string(100 + i);
            row[kind.column] = kind.column == 0 ? std::to_string(300000 + i) : kind.value;
            text += joinRow(row);
        }
        const std::string out = npCaptureStdout([&] { npMapRead(state, text.data(), text.size(), "bad.csv"); });
        EXPECT_EQ(linesWith(out, kind.line), 20) << kind.summary;
        EXPECT_EQ(linesWith(out, std::string(kind.summary) + ": 30 more not shown (bad.csv)\n"), 1) << out;
    }
}

// Regression: texture, geometry, topology, facet and channel fields loaded at
// INT_MAX or INT_MIN made T, O, J (with and without shift) and the period key
// overflow. They are clamped on load, and every step is taken without
// overflow from any value.
TEST_F(LoadSafety, IndexFieldsAtTheIntLimitsAreClampedAndStepSafely) {
    state->texture_last = 3;
    state->axis_x = 1;
    state->axis_y = state->axis_z = 0;
    struct Case {
        int column;
        int NPnode::*field;
        int code;
        bool shift;
        int extreme;
        int loaded;    // after the clamp
        int stepped;   // the key on the loaded value
        int raw_step;  // the key on the extreme itself, set directly
    };
    constexpr int kMax = INT_MAX, kMin = INT_MIN;
    const Case cases[] = {
        {60, &NPnode::texture_id, kNPcmdTexture, false, kMax, kNPtextureMax, 0, 0},
        {60, &NPnode::texture_id, kNPcmdTexture, true, kMax, kNPtextureMax, 0, 0},
        {60, &NPnode::texture_id, kNPcmdTexture, false, kMin, 0, 1, 3},
        {60, &NPnode::texture_id, kNPcmdTexture, true, kMin, 0, 3, 3},
        {50, &NPnode::geometry, kNPcmdGeometry, false, kMax, 19, 0, 0},
        {50, &NPnode::geometry, kNPcmdGeometry, true, kMax, 19, 0, 0},
        {50, &NPnode::geometry, kNPcmdGeometry, false, kMin, 0, 1, 16},
        {50, &NPnode::geometry, kNPcmdGeometry, true, kMin, 0, 16, 16},
        {63, &NPnode::topo, kNPcmdTopo, false, kMax, kNPtopoPin, 0, 0},
        {63, &NPnode::topo, kNPcmdTopo, false, kMin, 0, 1, kMin + 1},
        {64, &NPnode::facet, kNPcmdTopo, true, kMax, 6, 1, 1},
        {64, &NPnode::facet, kNPcmdTopo, true, kMin, 0, 1, kMin + 1},
    };
    const std::vector<std::string> pin_row = pinRowColumns();
    for (const Case& c : cases) {
        std::vector<std::string> row = pin_row;
        row[c.column] = std::to_string(c.extreme);
        const std::string text = header() + joinRow(row);
        const std::string out = load(state, text);
        NPnode* node = state->active_node;
        EXPECT_EQ(node->*c.field, c.loaded) << c.column << " " << c.extreme;
        EXPECT_NE(out.find("warning 4259 - id: 8   "), std::string::npos) << out;
        run(c.code, c.shift);
        EXPECT_EQ(node->*c.field, c.stepped) << c.column << " " << c.extreme << " shift " << c.shift;
        node->*c.field = c.extreme;
        run(c.code, c.shift);
        EXPECT_EQ(node->*c.field, c.raw_step) << c.column << " " << c.extreme << " shift " << c.shift;
    }
    // The channel keys (period next, comma previous) on the x channel.
    const struct {
        int extreme, loaded, next, raw_next, raw_prev;
    } channels[] = {{kMax, kNPchannelMax - 1, 0, 0, kMax - 1}, {kMin, 0, 1, kMin + 1, 29}};
    for (const auto& c : channels) {
        std::vector<std::string> row = pin_row;
        row[9] = std::to_string(c.extreme);
        load(state, header() + joinRow(row));
        NPnode* node = state->active_node;
        EXPECT_EQ(node->channel.x, c.loaded);
        run(kNPcmdChannelNext);
        EXPECT_EQ(node->channel.x, c.next);
        node->channel.x = c.extreme;
        run(kNPcmdChannelNext);
        EXPECT_EQ(node->channel.x, c.raw_next);
        node->channel.x = c.extreme;
        run(kNPcmdChannelPrev);
        EXPECT_EQ(node->channel.x, c.raw_prev);
    }
}

}  // namespace

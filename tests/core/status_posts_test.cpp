// Status posts of the file commands: a save, a load and their failures each
// leave a short line for the status line, while the console lines stay
// exactly what they were.
#include <gtest/gtest.h>

#include <functional>
#include "core/io_fixture.h"

// Runs real saves and loads against the fixture's shared state, capturing stdout around each call,
// then compares the status text left in that state with the console output. The steps depend on
// order: the load reads back the file that the save has just written. The failure cases follow on
// the same state.
class StatusPosts : public NPioTest {};

TEST_F(StatusPosts, SavesLoadsAndFailuresEachPostOneLine) {
    const std::string saved = path("QUOR0001.CSV");
    const std::string out = npCaptureStdout([&] { npFileSave(state, saved.c_str()); });
    EXPECT_EQ(std::string(state->status.text), "saved " + saved + ", " + std::to_string(state->node_count) + " nodes");
    // Finding the text at position 0 makes this a prefix check, so the byte count that follows may
    // vary.
    EXPECT_EQ(out.rfind("\nSave File: " + saved + "\nProcessing...\nWriting...\nBytes Written: ", 0), 0u) << out;

    // Taken after the save, so the load alone must raise it by exactly one; a second post would
    // fail even with the right text.
    const uint32_t serial = state->status.serial;
    npCaptureStdout([&] { npFileLoad(state, loadName("QUOR0001.CSV").c_str()); });
    EXPECT_EQ(std::string(state->status.text), "loaded " + loadName("QUOR0001.CSV") + ", 7 nodes");
    EXPECT_EQ(state->status.serial, serial + 1);

    struct Case {
        std::function<void()> run;
        std::string console_line, status;
    };
    writeFile(path("empty.csv"), "");
    const std::string missing = path("missing/QUOR0002.CSV");
    const std::vector<Case> cases = {
        {[&] { npFileLoad(state, loadName("none.csv").c_str()); }, "err 4288 - cannot open file \n",
         "Cannot open " + loadName("none.csv")},
        {[&] { npFileLoad(state, loadName("empty.csv").c_str()); }, "err 4287 - zero bytes read\n",
         loadName("empty.csv") + " is empty: nothing loaded"},
        {[&] { npFileLoadStream(state, nullptr); }, "err 4298 - cannot open file \n", "no table opened"},
        {[&] { npFileSave(state, missing.c_str()); }, "err 4215 - file open failed, cannot write file\n",
         "could not save " + missing + ": No such file or directory"},
    };
    // Neighbouring cases expect different texts, so a command that posts nothing fails on the
    // previous line.
    for (const Case& c : cases) {
        const std::string console = npCaptureStdout(c.run);
        EXPECT_NE(console.find(c.console_line), std::string::npos) << console;
        EXPECT_EQ(std::string(state->status.text), c.status);
    }
}

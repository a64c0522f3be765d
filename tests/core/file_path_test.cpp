// Where a named table is read from: the path forms (absolute, relative to
// the current folder, relative to the program's folder, both, neither), each
// loaded for real or reported with the line naming the file.
#include <unistd.h>

#include "core/io_fixture.h"
#include "io/file_path.h"

namespace {

class FilePath : public NPioTest {
protected:
    void SetUp() override {
        NPioTest::SetUp();
        program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
        beside = "quor_file_path_" + std::to_string(getpid());
        std::filesystem::create_directories(path("work/sub"));
        previous = std::filesystem::current_path();
        std::filesystem::current_path(path("work"));
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(program + beside, ignored);
        NPioTest::TearDown();
    }

    std::string program;  // the test program's folder, with '/'
    std::string beside;   // a folder of this test's own in it
    std::filesystem::path previous;
};

// Regression: every name was joined to the program's folder, so absolute
// paths and paths from where the user stood were never found.
TEST_F(FilePath, PathFormsAreLookedForHereThenBesideTheProgram) {
    pin(pin(nullptr));
    const std::string two_pins = table(state);
    const std::string one_pin = [&] {
        NPstate* other = nullptr;
        npCaptureStdout([&] { other = npStateNew(); });
        npCaptureStdout([&] { npNodeNew(other, nullptr, kNPnodePin); });
        std::string text = table(other);
        npStateFree(other);
        return text;
    }();
    std::filesystem::create_directories(program + beside);
    writeFile(path("abs.csv"), two_pins);
    writeFile(path("work/sub/here.csv"), two_pins);
    writeFile(program + beside + "/there.csv", two_pins);
    writeFile(path("work/both.csv"), two_pins);
    std::filesystem::create_directories(path("work/" + beside));
    writeFile(path("work/" + beside + "/both.csv"), two_pins);
    writeFile(program + beside + "/both.csv", one_pin);

    struct Case {
        std::string name;
        std::string opened;  // the path on the Open File line
        int added;           // nodes the load adds; -1: the file cannot be opened
        std::string last;    // the line after the cannot-open line
    };
    const std::string here = path("work") + "/";
    const Case cases[] = {
        {path("abs.csv"), path("abs.csv"), 2, ""},
        {"sub/here.csv", here + "sub/here.csv", 2, ""},
        {"./sub/here.csv", here + "./sub/here.csv", 2, ""},
        {beside + "/there.csv", program + beside + "/there.csv", 2, ""},
        {beside + "/both.csv", here + beside + "/both.csv", 2, ""},  // the current folder first
        {"missing.csv", program + "missing.csv", -1,
         "Cannot open missing.csv (looked for " + here + "missing.csv, then " + program + "missing.csv)\n"},
        {path("missing.csv"), path("missing.csv"), -1,
         "Cannot open " + path("missing.csv") + " (looked for " + path("missing.csv") + ")\n"},
    };
    for (const Case& c : cases) {
        const int before = state->node_count;
        const std::string out = npCaptureStdout([&] { npFileLoad(state, c.name.c_str()); });
        EXPECT_EQ(out.rfind("CWD Path: " + program + "\n\nOpen File: " + c.opened + "\n", 0), 0u) << out;
        if (c.added >= 0) {
            EXPECT_EQ(state->node_count - before, c.added) << c.name << "\n" << out;
            EXPECT_EQ(out.substr(out.size() - 6), "Done\n\n") << out;
        } else {
            EXPECT_EQ(state->node_count, before);
            const std::string end = "err 4288 - cannot open file \n" + c.last;
            ASSERT_GE(out.size(), end.size()) << out;
            EXPECT_EQ(out.substr(out.size() - end.size()), end);
            EXPECT_EQ(std::string(state->status.text), "Cannot open " + c.name);
        }
    }
}

}  // namespace

// File commands: the dialogs through a fake zenity on PATH (cancel, missing,
// a choice), the record page through a fake xdg-open (one argument, no shell,
// no child left behind), the first state file in the working directory.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/io_fixture.h"

namespace {

class FileCommands : public NPioTest {
protected:
    void SetUp() override {
        NPioTest::SetUp();
        saved_path = getenv("PATH") ? getenv("PATH") : "";
        std::filesystem::create_directory(path("bin"));
        setenv("PATH", (path("bin") + ":" + saved_path).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        NPioTest::TearDown();
    }

    // A helper program of our own on PATH, as a shell script.
    void fakeProgram(const std::string& name, const std::string& body) {
        const std::string file = path("bin/" + name);
        writeFile(file, "#!/bin/sh\n" + body + "\n");
        chmod(file.c_str(), 0755);
    }

    // Waits until a file a detached helper writes is complete.
    std::string waitForFile(const std::string& file) {
        for (int tries = 0; tries < 200 && !std::filesystem::exists(file + ".done"); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return readFile(file);
    }

    std::string saved_path;
};

TEST_F(FileCommands, CancelledFailedOrMissingDialogsAreCancels) {
    const std::string dialogs[] = {"exit 1", "exit 5", "exit 0"};  // cancel, failure, nothing chosen
    for (const std::string& body : dialogs) {
        fakeProgram("zenity", body);
        EXPECT_EQ(run(kNPcmdOpenFile), "File Open Dialog cancelled by user\nerr 4298 - cannot open file \n") << body;
        EXPECT_EQ(run(kNPcmdOpenDialog), "File Open Dialog cancelled by user\n") << body;
        EXPECT_EQ(run(kNPcmdSaveDialog), "\nSave File Dialog Function Called\n\nSave Returned False\n") << body;
    }
    std::filesystem::remove(path("bin/zenity"));
    setenv("PATH", path("bin").c_str(), 1);  // no zenity anywhere
    EXPECT_EQ(run(kNPcmdOpenDialogAlt), "File Open Dialog cancelled by user\n");
    EXPECT_EQ(run(kNPcmdSaveDialogAlt), "\nSave File Dialog Function Called\n\nSave Returned False\n");
    EXPECT_EQ(state->node_count, 7);
}

TEST_F(FileCommands, OpenFileLoadsTheChosenTableAndOpenDialogOnlyOpensIt) {
    pin(pin(nullptr));
    writeFile(path("chosen table.csv"), table(state));
    // zenity prints the chosen path and a line break; the blank in the name
    // stays part of the one path.
    fakeProgram("zenity", "[ \"$1\" = --file-selection ] || exit 9\necho '" + path("chosen table.csv") + "'");
    EXPECT_EQ(run(kNPcmdOpenDialog), "File Open\n");
    EXPECT_EQ(state->node_count, 9);
    const std::string out = run(kNPcmdOpenFile);
    EXPECT_EQ(out.rfind("File Open\nReading File...\nBytes Read: ", 0), 0u) << out;
    EXPECT_EQ(state->node_count, 11);
    EXPECT_EQ(run(kNPcmdSaveDialog), "\nSave File Dialog Function Called\n");
}

// Regression: a pipe chosen in the open dialog blocked the window in its open.
TEST_F(FileCommands, OpenDialogRefusesWhatIsNotARegularFile) {
    ASSERT_EQ(mkfifo(path("pipe.csv").c_str(), 0600), 0);
    fakeProgram("zenity", "echo '" + path("pipe.csv") + "'");
    alarm(60);
    EXPECT_EQ(run(kNPcmdOpenFile),
              "Failed to open " + path("pipe.csv") + ": Not a regular file\nerr 4298 - cannot open file \n");
    alarm(0);
    EXPECT_EQ(state->node_count, 7);
}

TEST_F(FileCommands, RecordPageIsOneArgumentWithNoShellAndNoChildLeft) {
    fakeProgram("xdg-open",
                "out=" + path("arguments") + "\nprintf '%s\\n' \"$#\" \"$@\" > \"$out\"\ntouch \"$out.done\"");
    state->active_node->record_id = 42;
    const std::string address = std::string(state->record_page_url);
    EXPECT_EQ(run(kNPcmdRecordPage), "");
    EXPECT_EQ(waitForFile(path("arguments")), "1\n" + address + "?id=42\n");

    // Characters a shell would act on reach the browser as text.
    std::filesystem::remove(path("arguments.done"));
    const std::string hostile = "http://example.org/a b;touch " + path("pwned") + "&$(touch " + path("pwned") + ")";
    snprintf(state->record_page_url, sizeof state->record_page_url, "%s", hostile.c_str());
    state->active_node->record_id = -7;
    run(kNPcmdRecordPage);
    EXPECT_EQ(waitForFile(path("arguments")), "1\n" + hostile + "?id=-7\n");
    EXPECT_FALSE(std::filesystem::exists(path("pwned")));

    // Every child was reaped: none is left, running or a zombie.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(FileCommands, MissingBrowserLauncherIsReported) {
    setenv("PATH", path("bin").c_str(), 1);
    EXPECT_EQ(run(kNPcmdRecordPage), "Record page not opened: xdg-open could not be started\n");
}

TEST_F(FileCommands, SaveFileWritesTheFirstSlotInTheWorkingFolder) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const std::string out = run(kNPcmdSaveFile);
    std::filesystem::current_path(previous);
    EXPECT_EQ(out.rfind("\nSave File: QUOR0001.CSV\nProcessing...\nWriting...\n", 0), 0u) << out;
    EXPECT_EQ(readFile(path("QUOR0001.CSV")), table(state));
    EXPECT_EQ(run(108), "");
    EXPECT_EQ(run(109), "");
}

}  // namespace

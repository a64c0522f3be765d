// Screenshots: the F12 row of the feature keys asks for the next frame, and
// saving names the file (by date and time, in QUOR_SCREENSHOT_DIR) on the
// console and the status line, or says why it could not be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/feature_keys.h"
#include "app/screenshot.h"
#include "core/state_fixture.h"
#include "input/keymap.h"

namespace {

// Checks the key that asks for a screenshot and the saving of a picture, using a real folder under
// /tmp. Each test gets a fresh state and a folder named by process id, which the environment
// variable hands to the saving code. Tests compare the console line, the status line and the
// folder's contents. The environment outlives a test, so the variable is unset afterwards.
class ScreenshotTest : public NPstateTest {
protected:
    void SetUp() override {
        NPstateTest::SetUp();
        folder = "/tmp/quor-shots-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        setenv(kNPscreenshotFolderVariable, folder.c_str(), 1);
    }
    void TearDown() override {
        unsetenv(kNPscreenshotFolderVariable);
        std::filesystem::remove_all(folder);
        NPstateTest::TearDown();
    }
    std::string folder;
};

TEST_F(ScreenshotTest, F12AsksForTheNextFrame) {
    EXPECT_EQ(state->screenshot_request, 0);
    EXPECT_TRUE(npFeatureKeyEvent(state, 0, kNPkeyF12, kNPspecialDown));
    EXPECT_EQ(state->screenshot_request, 1);
    // Cleared by hand, or the release would be judged against the 1 left by the press.
    state->screenshot_request = 0;
    EXPECT_TRUE(npFeatureKeyEvent(state, 0, kNPkeyF12, kNPspecialUp));  // the release does nothing
    EXPECT_EQ(state->screenshot_request, 0);
    EXPECT_FALSE(npFeatureKeyEvent(state, 0, kNPkeyF11, kNPspecialDown));
}

TEST_F(ScreenshotTest, NamedByDateAndTime) {
    std::tm when{};
    // Years count from 1900 and months from 0, so 126 and 11 give the 202612 in the expected stem.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 22;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 7;
    when.tm_isdst = -1;
    EXPECT_EQ(npScreenshotStem(std::mktime(&when)), "quor-20261222-090507");
    unsetenv(kNPscreenshotFolderVariable);
    EXPECT_EQ(npScreenshotFolder(), ".");
}

TEST_F(ScreenshotTest, SavedFileIsNamedOnConsoleAndStatusLine) {
    const NPpicture picture{2, 1, {1, 2, 3, 4, 5, 6}};
    bool saved = false;
    const std::string line = npCaptureStdout([&] { saved = npScreenshotSave(state, picture); });
    ASSERT_TRUE(saved);
    // Only a prefix is compared, since the clock can move between the save and this second
    // reading.
    const std::string stem = npScreenshotStem(std::time(nullptr)).substr(0, 10);  // quor-YYYY
    ASSERT_EQ(line.rfind("Screenshot written: " + folder + "/" + stem, 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 11), ".png (2x1)\n");
    // The line holds a 20 character prefix, the folder, a slash, the name, and 7 characters for
    // the size and newline; cutting the rest away leaves the name.
    const std::string name = line.substr(20 + folder.size() + 1, line.size() - 20 - folder.size() - 1 - 7);
    EXPECT_EQ(std::string(state->status.text), "Screenshot " + name);
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + name));
}

TEST_F(ScreenshotTest, AFailedWriteSaysWhyAndLeavesNoFile) {
    // This subfolder is not created, so opening a file in it fails. The flag starts true so that a
    // false result must come from the call.
    setenv(kNPscreenshotFolderVariable, (folder + "/gone").c_str(), 1);
    bool saved = true;
    const std::string line = npCaptureStdout([&] { saved = npScreenshotSave(state, NPpicture{1, 1, {9, 9, 9}}); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(line, "Screenshot not written: cannot create a file in " + folder + "/gone: No such file or directory\n");
    EXPECT_EQ(std::string(state->status.text),
              "Screenshot not written: cannot create a file in " + folder + "/gone: No such file or directory");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace

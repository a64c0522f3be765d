// Console log: where the copy of the console goes (the state folder forms),
// that it holds exactly what the console shows, that a terminal gets none,
// and that the log never follows or truncates what stood under its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/console_log.h"

namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConsoleLog : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quor-console-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Runs a start-up in a child with these settings and standard output on
    // a file (or a terminal); returns what reached the console file.
    std::string start(const char* state_home, const char* home, bool terminal = false) {
        const std::string console = root + "/console.txt";
        const int console_fd = open(console.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        int terminal_fd = -1;
        if (terminal) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            EXPECT_GE(master, 0);
            EXPECT_EQ(grantpt(master) | unlockpt(master), 0);
            terminal_fd = open(ptsname(master), O_RDWR | O_NOCTTY);
            EXPECT_GE(terminal_fd, 0);
            masters.push_back(master);
        }
        fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            state_home ? setenv("XDG_STATE_HOME", state_home, 1) : unsetenv("XDG_STATE_HOME");
            home ? setenv("HOME", home, 1) : unsetenv("HOME");
            dup2(terminal ? terminal_fd : console_fd, STDOUT_FILENO);
            const std::string path = npConsoleLogStart();
            npConsoleInit();
            printf("log: %s\n", path.c_str());
            printf("second line\n");
            _exit(terminal ? (path.empty() ? 0 : 1) : 0);  // no stdio flush at exit: line buffering must do
        }
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        close(console_fd);
        if (terminal_fd >= 0) close(terminal_fd);
        return fileText(console);
    }

    std::string root;
    std::vector<int> masters;
};

TEST_F(ConsoleLog, StateFolderFormsAndTheSameBytesAsTheConsole) {
    struct Case {
        const char* name;
        std::string state_home;  // "-" for unset
        std::string log;         // the log's path, relative to the root
    };
    const Case cases[] = {
        {"state home", root + "/state", "state/quor/quor.log"},
        {"state home with slash", root + "/state2/", "state2/quor/quor.log"},
        {"no state home", "-", "home/.local/state/quor/quor.log"},
        {"empty state home", "", "home/.local/state/quor/quor.log"},
        {"relative state home", "state", "home/.local/state/quor/quor.log"},  // not absolute: ignored
    };
    for (const Case& c : cases) {
        std::error_code ignored;
        fs::remove_all(root + "/home", ignored);
        const std::string home = root + "/home";
        const std::string console = start(c.state_home == "-" ? nullptr : c.state_home.c_str(), home.c_str());
        const std::string log = root + "/" + c.log;
        EXPECT_EQ(console, "log: " + log + "\nsecond line\n") << c.name;
        EXPECT_EQ(fileText(log), console) << c.name;
        struct stat info {};
        ASSERT_EQ(stat(log.c_str(), &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
        ASSERT_EQ(stat(fs::path(log).parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << c.name;
    }
}

TEST_F(ConsoleLog, ATerminalGetsNoLog) {
    const std::string state = root + "/state";
    start(state.c_str(), root.c_str(), true);  // the child checks it was given no path
    EXPECT_FALSE(fs::exists(state));
    for (int master : masters) close(master);
}

TEST_F(ConsoleLog, EachStartKeepsThePreviousLogAndFollowsNoLink) {
    const std::string state = root + "/state";
    const std::string folder = state + "/quor/";
    start(state.c_str(), root.c_str());
    const std::string first = fileText(folder + "quor.log");
    start(state.c_str(), root.c_str());
    EXPECT_EQ(fileText(folder + "quor.log.1"), first);

    // A link under the log's name is moved aside, never written through.
    std::ofstream(root + "/victim") << "keep";
    fs::remove(folder + "quor.log");
    fs::create_symlink(root + "/victim", folder + "quor.log");
    const std::string console = start(state.c_str(), root.c_str());
    EXPECT_EQ(fileText(root + "/victim"), "keep");
    EXPECT_TRUE(fs::is_symlink(folder + "quor.log.1"));
    EXPECT_FALSE(fs::is_symlink(folder + "quor.log"));
    EXPECT_EQ(fileText(folder + "quor.log"), console);
}

TEST_F(ConsoleLog, AFolderThatCannotBeMadeIsOneLineAndTheConsoleGoesOn) {
    std::ofstream(root + "/file") << "";
    const std::string state = root + "/file";
    EXPECT_EQ(start(state.c_str(), root.c_str()),
              "Console log not kept: " + state + "/quor/quor.log: Not a directory\nlog: \nsecond line\n");
}

}  // namespace

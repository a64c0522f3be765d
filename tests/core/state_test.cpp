// State record: start-up lines and values, the record page setting, the
// command line, the mouse reset and the line-buffered console.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console_capture.h"

namespace {

// Checks the values a new state starts with, how the record page address is chosen, and what an
// input reset clears; a separate test covers console buffering. The address can come from two
// environment variables or from the command line, and the tests read it back from the state
// together with the printed lines. Both variables are unset before the state is made and again
// afterwards, because they belong to the whole process. The start-up output is captured during
// set-up, so one test can compare it later.
class State : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("QUOR_RECORD_HOST");
        unsetenv("QUOR_RECORD_URL");
        startup = npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override {
        npStateFree(state);
        unsetenv("QUOR_RECORD_HOST");
        unsetenv("QUOR_RECORD_URL");
    }

    // Runs the command line once with these arguments after the program name.
    std::string runArgs(std::vector<std::string> args) {
        // The name goes in before any pointer is taken, since inserting can move the strings and
        // their characters. The run treats the first entry as the program name and does not echo
        // it.
        args.insert(args.begin(), "quor");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        state->argc = static_cast<int>(argv.size());
        state->argv = argv.data();
        // A finished run leaves this set and later runs then do nothing, so it is cleared to let
        // one test run several command lines.
        state->command_line_done = 0;
        std::string out = npCaptureStdout([&] { npCommandLineRun(state); });
        // The pointers lead into this call's own strings, which end with it, so the state must not
        // keep them.
        state->argc = 0;
        state->argv = nullptr;
        return out;
    }

    NPstate* state = nullptr;
    std::string startup;
};

TEST_F(State, StartUpPrintsItsLinesAndPublishesTheCompleteRecord) {
    EXPECT_EQ(startup, "Starting...\ncamera id: 2\ncamera id: 2\n");
    EXPECT_EQ(npStateGet(), state);
    EXPECT_EQ(state->node_count, 7);
    // The bitwise or is 0 only if all three keys are up.
    EXPECT_EQ(state->key_shift | state->key_ctrl | state->key_alt, 0);
    EXPECT_EQ(state->normalize_state, 2);
    EXPECT_EQ(state->shader_mode, 1);
    EXPECT_EQ(state->alpha_mode, 1);
    EXPECT_EQ(state->texture_last, 0);
    EXPECT_EQ(state->press_root_index, 3);
    EXPECT_EQ(state->full_screen, 0);
    EXPECT_EQ(state->spare_toggle_a, 0);
    EXPECT_EQ(state->spare_toggle_b, 1);
    // The bitwise and gives 1 only if the lowest bit is set in all three, so one axis switched off
    // fails the check.
    EXPECT_EQ(state->axis_x & state->axis_y & state->axis_z, 1);
    EXPECT_EQ(state->channel_count, 30);
    EXPECT_EQ(state->channel_sample, 0);
    // Reads the very last sample of the last channel, which shows that the store reaches its full
    // size and is zero there.
    EXPECT_FLOAT_EQ(state->channel_store[kNPchannelMax * kNPchannelSampleMax - 1], 0.0f);
    EXPECT_FLOAT_EQ(state->move_speed, 0.2f);
    EXPECT_FLOAT_EQ(state->move_speed_shift, 2.0f);
    EXPECT_EQ(state->argc, 0);
    EXPECT_EQ(state->argv, nullptr);
    EXPECT_STREQ(state->record_page_url, "http://records.example.org/id.html");
}

TEST_F(State, RecordHostIsASetting) {
    setenv("QUOR_RECORD_HOST", "data.example.net:8080", 1);
    // Applying the defaults again reads the environment anew, so the same state can be tried with
    // several settings. An accepted host prints nothing.
    EXPECT_EQ(npCaptureStdout([&] { npStateDefaults(state); }), "");
    EXPECT_STREQ(state->record_page_url, "http://data.example.net:8080/id.html");

    // A value that would change the path or scheme is not taken, nor one
    // that is no host name at all.
    for (const char* host : {"evil.example/x?y", "-x", "..", ":::"}) {
        setenv("QUOR_RECORD_HOST", host, 1);
        EXPECT_EQ(npCaptureStdout([&] { npStateDefaults(state); }),
                  "QUOR_RECORD_HOST is not a host name, using records.example.org\n")
            << host;
        // The address held data.example.net before this loop, so finding the built-in host here
        // shows that a refused value falls back to the default and does not keep the previous
        // address.
        EXPECT_STREQ(state->record_page_url, "http://records.example.org/id.html");
    }
}

TEST_F(State, RecordUrlIsASettingOverTheHost) {
    struct Case {
        std::string value;
        std::string out;
        std::string url;
    };
    // Built from the host variable set below, not from the built-in host: a refused or empty
    // address setting still leaves the host setting in force. An empty one does so without a
    // message.
    const std::string fallback = "http://data.example.net/id.html";
    // The part up to the slash is 20 characters, so the whole is 4096, one more than fits beside
    // the ending null.
    const std::string too_long = "https://example.org/" + std::string(kNPrecordUrlMax - 20, 'a');
    const Case cases[] = {
        {"https://example.org/stations/{id}", "", "https://example.org/stations/{id}"},
        {"", "", fallback},
        {"httpfoo", "QUOR_RECORD_URL is not an http:// or https:// address with a valid host, using " + fallback + "\n",
         fallback},
        {"https://-x/{id}",
         "QUOR_RECORD_URL is not an http:// or https:// address with a valid host, using " + fallback + "\n", fallback},
        {too_long, "QUOR_RECORD_URL of 4096 characters is too long (at most 4095), using " + fallback + "\n", fallback},
    };
    setenv("QUOR_RECORD_HOST", "data.example.net", 1);
    for (const Case& c : cases) {
        setenv("QUOR_RECORD_URL", c.value.c_str(), 1);
        EXPECT_EQ(npCaptureStdout([&] { npStateDefaults(state); }), c.out) << c.value;
        EXPECT_EQ(std::string(state->record_page_url), c.url) << c.value;
    }
}

TEST_F(State, CommandLineEchoesEachArgumentAndTakesAddresses) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string url;
    };
    // Copied, because the runs below overwrite the buffer in the state.
    const std::string original = state->record_page_url;
    const std::string refused = "address is not http:// or https:// with a valid host, keeping ";
    const Case cases[] = {
        {{}, "", original},
        {{"http://a.example/x.html", "https://b.example/y.html"},
         "http://a.example/x.html\nflag: 1 \nhttps://b.example/y.html\nflag: 1 \n",
         "https://b.example/y.html"},
        {{"https://example.org/stations/{id}"},
         "https://example.org/stations/{id}\nflag: 1 \n",
         "https://example.org/stations/{id}"},
        // Regression: any argument starting with "http" replaced the address.
        {{"http:///etc/passwd"}, "http:///etc/passwd\nflag: 1 \n" + refused + original + "\n", original},
        {{"http://a.example/", "https://-x/"},
         "http://a.example/\nflag: 1 \nhttps://-x/\nflag: 1 \n" + refused + "http://a.example/\n",
         "http://a.example/"},
        {{"http:foo"}, "http:foo\nflag: 1 \n" + refused + original + "\n", original},
    };
    for (const Case& c : cases) {
        // An accepted address stays in the state, so each case starts again from the original
        // address and an empty status line.
        snprintf(state->record_page_url, kNPrecordUrlMax, "%s", original.c_str());
        state->status.text[0] = '\0';
        const std::string out = runArgs(c.args);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(std::string(state->record_page_url), c.url);
        // A refusal is on the status line too.
        EXPECT_EQ(std::string(state->status.text).rfind("Record page address refused", 0) == 0,
                  out.find(refused) != std::string::npos)
            << out;
    }

    // Upper-case HTTP, "http" alone and "httpfoo" name files: echoed with
    // flag 0, handed to the loader.
    for (const char* name : {"HTTP.CSV", "http", "httpfoo"}) {
        snprintf(state->record_page_url, kNPrecordUrlMax, "%s", original.c_str());
        const std::string out = runArgs({name});
        // A search allowed to match only at position 0 tests the beginning; the loader's own lines
        // follow.
        EXPECT_EQ(out.rfind(std::string(name) + "\nflag: 0 \n", 0), 0u) << out;
        EXPECT_NE(out.find("err 4288 - cannot open file \n"), std::string::npos) << out;
        EXPECT_EQ(std::string(state->record_page_url), original);
    }

    // Only the first call does anything.
    state->command_line_done = 0;
    // The helper is not used here because it clears the done flag before each run. Both entries
    // share one buffer, and the single echo shows that the first is skipped as the program name.
    std::string arg = "http://c.example/";
    char* argv[] = {arg.data(), arg.data()};
    state->argc = 2;
    state->argv = argv;
    EXPECT_EQ(npCaptureStdout([&] { npCommandLineRun(state); }), "http://c.example/\nflag: 1 \n");
    EXPECT_EQ(npCaptureStdout([&] { npCommandLineRun(state); }), "");
    // The array is local to this test, so the state lets go of it before tear-down.
    state->argc = 0;
    state->argv = nullptr;
}

// An address of 4096 characters or more does not fit record_page_url.
TEST_F(State, OverlongAddressKeepsThePreviousOne) {
    // The address up to its slash is 17 characters, so 4095 - 17 letters make exactly 4095, the
    // longest that fits with its ending null. One more letter below makes 4096.
    const std::string fits = "http://a.example/" + std::string(kNPrecordUrlMax - 1 - 17, 'a');
    EXPECT_EQ(runArgs({fits}), fits + "\nflag: 1 \n");
    EXPECT_EQ(std::string(state->record_page_url), fits);

    // A different, short address goes in first, so that keeping it can be told from storing a
    // cut-off copy of the long one.
    snprintf(state->record_page_url, kNPrecordUrlMax, "http://kept.example/id.html");
    const std::string too_long = fits + "a";
    EXPECT_EQ(runArgs({too_long}), too_long +
                                       "\nflag: 1 \naddress of 4096 characters is too long (at most 4095), keeping "
                                       "http://kept.example/id.html\n");
    EXPECT_STREQ(state->record_page_url, "http://kept.example/id.html");
}

TEST_F(State, InputStateInitClearsTheMouseGroupOnly) {
    // Every field of the group gets a value other than zero first, or the checks for zero could
    // pass without a reset.
    state->mouse_mode = 3;
    state->mouse_left = 1;
    state->mouse_right = 1;
    state->mouse_last = {5, 6, 7};
    state->mouse_delta = {1.5f, 2.5f};
    state->mouse_delta_avg = {0.5f, 0.25f};
    state->fly_speed = 4.0f;
    state->orbit_target = {1, 2, 3};
    state->orbit_glide = 1;
    // The last cell of the key map stands outside the mouse group and must survive; a clear that
    // ran over the whole record would wipe this 77.
    state->key_map[kNPkeyMapRows - 1][kNPkeyMapSize - 1] = 77;
    EXPECT_EQ(npInputStateInit(state), state);
    EXPECT_EQ(state->mouse_mode, 0);
    EXPECT_EQ(state->mouse_left | state->mouse_right, 0);
    EXPECT_EQ(state->mouse_last.x | state->mouse_last.y | state->mouse_last.z, 0);
    EXPECT_FLOAT_EQ(state->mouse_delta.x, 0.0f);
    EXPECT_FLOAT_EQ(state->mouse_delta_avg.y, 0.0f);
    EXPECT_FLOAT_EQ(state->fly_speed, 0.0f);
    EXPECT_FLOAT_EQ(state->orbit_target.z, 0.0f);
    EXPECT_EQ(state->orbit_glide, 0);
    EXPECT_EQ(state->key_map[kNPkeyMapRows - 1][kNPkeyMapSize - 1], 77u);
    EXPECT_EQ(state->normalize_state, 2);
}

// Regression: into a file or pipe stdout was fully buffered, so the lines
// before a crash or a kill were lost.
TEST(Console, LinesReachAFileBeforeAnAbnormalEnd) {
    char path[] = "/tmp/quor_console_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Text still buffered at the fork would be copied into the child and could reach the file
    // ahead of its line.
    fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(fd, STDOUT_FILENO);
        // Must follow the redirection and come before the first print, so that the buffering is
        // set for the file while nothing has yet been written to the stream.
        npConsoleInit();
        printf("line before the end\n");
        _exit(3);  // ends without flushing stdio buffers
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    std::string text(64, '\0');
    // The child's output shares this descriptor's file position, which its 20 characters have
    // moved to the end. Reading at offset 0 ignores that position; a plain read would find
    // nothing.
    const ssize_t got = pread(fd, text.data(), text.size(), 0);
    close(fd);
    unlink(path);
    // A failed read returns -1, which would turn into a huge size, so it becomes an empty text and
    // the comparison fails cleanly.
    text.resize(got > 0 ? got : 0);
    EXPECT_EQ(text, "line before the end\n");
}

}  // namespace

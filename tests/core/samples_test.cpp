// Sample data that ships beside the program: each sample table and the
// channel file load without a single err or warning line, every row becomes
// a node, and every channel a table binds is one the channel file fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/startup.h"
#include "io/channel_file.h"
#include "io/file_path.h"
#include "io/table_file.h"

namespace {

const std::filesystem::path kAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";

// Channels the channel file fills: 0 to 29. A position binding on channel c
// reads c, c + 1 and c + 2; size and colour read c alone; 0 means unbound.
constexpr int kFilledChannels = 30;

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int lineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Console lines that name a problem; the program's own messages say "err",
// "error" or "warning" (in any case) whenever something went wrong.
std::vector<std::string> problemLines(const std::string& console) {
    std::vector<std::string> found;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);) {
        std::string lower;
        for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("err ") != std::string::npos || lower.find("error") != std::string::npos ||
            lower.find("warning") != std::string::npos)
            found.push_back(line);
    }
    return found;
}

template <typename Load>
std::string consoleOf(Load load) {
    fflush(stdout);
    testing::internal::CaptureStdout();
    load();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

class SampleTable : public testing::TestWithParam<const char*> {};

TEST_P(SampleTable, LoadsCleanlyWithEveryRowANodeAndFilledChannels) {
    NPstate* state = npStateNew();
    ASSERT_NE(state, nullptr);
    const int nodesBefore = state->node_count;
    const std::filesystem::path file = kAssets / "samples" / GetParam();
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    // The loader joins names to the program's folder, as it does for names
    // given on the command line.
    const std::string name = std::filesystem::relative(file, npAppDirectoryGet()).string();

    const std::string console = consoleOf([&] { npFileLoad(state, name.c_str()); });

    EXPECT_EQ(problemLines(console), std::vector<std::string>{}) << console.substr(0, 2000);
    EXPECT_NE(console.find("Done"), std::string::npos) << console.substr(0, 2000);
    // Header, seven permanent nodes updated in place, one new node per other row.
    const int rows = lineCount(fileText(file)) - 1;
    EXPECT_EQ(state->node_count - nodesBefore, rows - 7);

    int bound = 0;
    for (int id = 1; id < kNPnodeMax; ++id) {
        const NPnode* node = state->node_by_id[id];
        if (!node) continue;
        const NPintXYZ& ch = node->channel;
        bound += ch.x != 0 || ch.y != 0 || ch.z != 0;
        EXPECT_TRUE(ch.x >= 0 && ch.x + 2 < kFilledChannels) << "node " << id << " position channel " << ch.x;
        EXPECT_TRUE(ch.y >= 0 && ch.y < kFilledChannels) << "node " << id << " size channel " << ch.y;
        EXPECT_TRUE(ch.z >= 0 && ch.z < kFilledChannels) << "node " << id << " colour channel " << ch.z;
    }
    EXPECT_GT(bound, 0) << "a sample shows channel playback";

    // Saved again from a fresh scene, the sample comes back byte for byte:
    // it is written exactly as the program writes its own tables.
    const std::filesystem::path saved =
        std::filesystem::temp_directory_path() / ("quor_samples_test_" + std::to_string(getpid()) + ".csv");
    consoleOf([&] { npFileSave(state, saved.c_str()); });
    const std::string original = fileText(file), again = fileText(saved);
    std::filesystem::remove(saved);
    EXPECT_EQ(again.size(), original.size());
    size_t line = 1, at = 0;
    while (at < original.size() && at < again.size() && original[at] == again[at]) line += original[at++] == '\n';
    EXPECT_EQ(at, original.size()) << "first difference on line " << line;
}

INSTANTIATE_TEST_SUITE_P(Assets, SampleTable, testing::Values("stations.csv", "globe.csv", "waves.csv"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::filesystem::path(info.param).stem().string();
                         });

TEST(SampleChannelFile, ParsesCleanlyIntoThirtyPlayingChannels) {
    NPstate* state = npStateNew();
    ASSERT_NE(state, nullptr);
    const std::string text = fileText(kAssets / "TNG00001.CSV");
    ASSERT_FALSE(text.empty());
    const int rows = lineCount(text) - 1;

    const std::string console = consoleOf([&] { npChannelParse(state, text.data(), static_cast<long>(text.size())); });

    EXPECT_EQ(problemLines(console), std::vector<std::string>{}) << console.substr(0, 2000);
    EXPECT_NE(console.find("Sample Count: " + std::to_string(rows) + "\n"), std::string::npos) << console;
    EXPECT_GE(rows, 1000);
    EXPECT_EQ(state->channel_sample_count, rows - 8);
    // Every channel moves during playback, so any binding shows motion.
    for (int channel = 1; channel < kFilledChannels; ++channel) {
        float lo = npChannelValue(state, channel, 0), hi = lo;
        for (int s = 0; s < state->channel_sample_count; ++s) {
            const float v = npChannelValue(state, channel, s);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_GT(hi - lo, 0.5f) << "channel " << channel << " is flat";
    }
}

}  // namespace

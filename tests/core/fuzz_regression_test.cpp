// Fuzz inputs kept as regression cases: every seed and crash input under
// tests/fuzz is replayed through the table reader or the channel parser.
#include <filesystem>

#include "core/io_fixture.h"
#include "io/channel_file.h"

namespace {

std::vector<std::string> inputs(const char* target) {
    std::vector<std::string> files;
    const auto folder = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / target;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

using FuzzRegression = NPioTest;

TEST_F(FuzzRegression, TableInputsLeaveAForest) {
    const auto files = inputs("table_reader");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        load(state, readFile(file));
        expectForest(state);
    }
}

TEST_F(FuzzRegression, ChannelInputsKeepThePlayableCountInTheStore) {
    const auto files = inputs("channel_parse");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::string text = readFile(file);
        npCaptureStdout([&] { npChannelParse(state, text.data(), static_cast<long>(text.size())); });
        EXPECT_GE(state->channel_sample_count, 1) << file;
        EXPECT_LE(state->channel_sample_count, kNPchannelSampleMax) << file;
    }
}

}  // namespace

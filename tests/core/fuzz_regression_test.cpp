// Fuzz inputs kept as regression cases: every seed and crash input under
// tests/fuzz is replayed through the table reader, the channel parser or the
// data table import.
#include <filesystem>

#include "core/io_fixture.h"
#include "io/channel_file.h"
#include "io/data_import.h"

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

// As the data reader's fuzz target: the first byte picks the decimal mark,
// the rest is imported with the automatic mapping.
TEST_F(FuzzRegression, DataInputsImportIntoAForest) {
    const auto files = inputs("data_reader");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        const std::string bytes = readFile(file);
        ASSERT_FALSE(bytes.empty()) << file;
        NPdataMapping mapping;
        mapping.read.decimal = bytes[0] & 1 ? ',' : '.';
        NPdataTable table;
        std::string error;
        if (!npDataRead(&table, "fuzz.csv", bytes.data() + 1, bytes.size() - 1, mapping.read, &error)) continue;
        npDataMappingAuto(table, &mapping);
        NPsceneKey key;
        std::vector<std::string> notes;
        npCaptureStdout([&] { npDataImport(state, &table, mapping, "fuzz.scene.csv", &key, &notes, &error); });
        expectForest(state);
    }
}

}  // namespace

// Channel file and store: rows, bad rows, echo lines, sample counts, the
// store's bounds and the file-level messages of npChannelFileLoad.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/command_fixture.h"
#include "io/channel_file.h"

namespace {

// A data row of `count` values starting at `first`.
std::string valuesRow(int count, float first = 1.0f) {
    std::string row;
    for (int k = 0; k < count; ++k) row += (k ? "," : "") + std::to_string(first + static_cast<float>(k));
    return row;
}

class ChannelFile : public NPcommandTest {
protected:
    std::string parse(const std::string& text) {
        return npCaptureStdout([&] { npChannelParse(state, text.data(), static_cast<long>(text.size())); });
    }
    float value(int channel, int sample) const { return npChannelValue(state, channel, sample); }
};

TEST_F(ChannelFile, SampleCountsAndPlayableSamples) {
    struct Case {
        int rows;
        int playable;
    };
    for (const Case& c : {Case{100, 92}, Case{9, 1}, Case{5, 1}, Case{0, 1}}) {
        std::string text = "header\r\n";
        for (int r = 0; r < c.rows; ++r) text += valuesRow(30, static_cast<float>(r)) + "\r\n";
        const std::string out = parse(text);
        EXPECT_NE(out.find("Sample Count: " + std::to_string(c.rows) + "\n"), std::string::npos) << c.rows;
        EXPECT_EQ(state->channel_sample_count, c.playable) << c.rows;
        EXPECT_EQ(state->channel_sample, 0);
    }
}

TEST_F(ChannelFile, EchoesTheFirstFiveRowsAndTheLastCycle) {
    std::string text = "a,b\n";
    for (int r = 0; r < 7; ++r) text += valuesRow(30, static_cast<float>(r) + 0.5f) + "\n";
    EXPECT_EQ(parse(text),
              "0.500000 1.500000 2.500000 3.500000 4.500000 5.500000\n"
              "1.500000 2.500000 3.500000 4.500000 5.500000 6.500000\n"
              "2.500000 3.500000 4.500000 5.500000 6.500000 7.500000\n"
              "3.500000 4.500000 5.500000 6.500000 7.500000 8.500000\n"
              "4.500000 5.500000 6.500000 7.500000 8.500000 9.500000\n"
              "Last Cycle:\n"
              "6.500000 7.500000 8.500000 9.500000 10.500000 11.500000\n"
              "Sample Count: 7\n");
    EXPECT_EQ(parse("header only"),
              "Last Cycle:\n0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\nSample Count: 0\n");
}

TEST_F(ChannelFile, FieldsAndBadRows) {
    const std::string long_field = "1." + std::string(70, '0') + "1";                   // longer than 63 characters
    const std::string text = "header\r\n" + valuesRow(30) + "\r\n" +                    // sample 0: 1 to 30
                             valuesRow(31, 101.0f) + "\r\n" +                           // sample 1: the 31st is ignored
                             valuesRow(29) + "\r\n" +                                   // too few: bad
                             valuesRow(10) + ",4'5," + valuesRow(19) + "\r\n" +         // apostrophe: bad
                             valuesRow(30) + "'\r\n" +                                  // apostrophe in the 30th: bad
                             valuesRow(5) + ",," + valuesRow(24) + "\r\n" +             // empty field: bad
                             "\r\n" +                                                   // blank: skipped
                             " 2.5,abc," + long_field + ",7x," + valuesRow(26) + "\r";  // sample 2
    const std::string out = parse(text);
    size_t bad = 0;
    for (size_t at = out.find("WARNING: Bad Format\n"); at != std::string::npos; at = out.find("WARNING", at + 1))
        ++bad;
    EXPECT_EQ(bad, 4u);
    EXPECT_NE(out.find("Sample Count: 3\n"), std::string::npos);
    EXPECT_EQ(value(0, 0), 1.0f);
    EXPECT_EQ(value(29, 0), 30.0f);
    EXPECT_EQ(value(29, 1), 130.0f);
    EXPECT_EQ(value(0, 2), 2.5f);  // leading blank skipped
    EXPECT_EQ(value(1, 2), 0.0f);  // letters only
    EXPECT_EQ(value(2, 2), 1.0f);  // a long field is one field, its number read whole
    EXPECT_EQ(value(3, 2), 7.0f);  // the number ends where it cannot go on
    EXPECT_EQ(value(4, 2), 1.0f);
}

// Rows past the 65,535th are counted but never written into the next channel.
TEST_F(ChannelFile, RowsPastTheStoreAreCountedNotStored) {
    std::string text = "header\n";
    const int rows = kNPchannelSampleMax + 20;  // 8 more than the store plays
    text.reserve(static_cast<size_t>(rows) * 70);
    const std::string small = valuesRow(30, 0.0f);
    for (int r = 0; r < rows; ++r) text += (r == 0 ? valuesRow(30, 1000.0f) : small) + "\n";
    const std::string out = parse(text);
    EXPECT_NE(out.find("Sample Count: " + std::to_string(rows) + "\n"), std::string::npos);
    EXPECT_EQ(state->channel_sample_count, kNPchannelSampleMax);
    EXPECT_EQ(value(1, 0), 1001.0f);  // channel 1's first sample stays the first row's
    EXPECT_EQ(value(30, 0), 0.0f);    // the channel after the file's last is untouched
}

TEST_F(ChannelFile, ValueOutsideTheStoreIsZero) {
    state->channel_store[0] = 5.0f;
    state->channel_store[kNPchannelMax * kNPchannelSampleMax - 1] = 6.0f;
    EXPECT_EQ(value(0, 0), 5.0f);
    EXPECT_EQ(value(kNPchannelMax - 1, kNPchannelSampleMax - 1), 6.0f);
    const int outside[][2] = {{-1, 0}, {kNPchannelMax, 0}, {0, -1}, {0, kNPchannelSampleMax}, {1 << 30, 1 << 30}};
    for (const auto& at : outside) EXPECT_EQ(value(at[0], at[1]), 0.0f) << at[0] << " " << at[1];
}

// The file beside the program; this is the one test that writes it.
TEST_F(ChannelFile, LoadsTheFileBesideTheProgramWithItsMessages) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string file = (program / "TNG00001.CSV").string();
    const std::string folder_line = "CWD Path: " + program.string() + "/\n";
    std::filesystem::remove(file);
    EXPECT_EQ(npCaptureStdout([&] { npChannelFileLoad(state); }),
              "\nOpen File: TNG00001.CSV\n" + folder_line +
                  "Failed to open/create file: No such file or directory\nerr 8686 - cannot open file\n\n");

    std::ofstream(file, std::ios::binary) << "";
    EXPECT_EQ(npCaptureStdout([&] { npChannelFileLoad(state); }),
              "\nOpen File: TNG00001.CSV\n" + folder_line +
                  "err 4218 - file read failure, returned: 0\nerr 8684 - zero bytes read\nFile Closed\n\n");
    EXPECT_EQ(state->channel_sample_count, 0);  // the store is untouched

    const std::string text =
        "header line of the channel file, long enough to be cut in the echo.....\r\n" + valuesRow(30) + "\r\n";
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(npCaptureStdout([&] { npChannelFileLoad(state); }),
              "\nOpen File: TNG00001.CSV\n" + folder_line + "Channel File Content:\n" + text.substr(0, 79) +
                  "\n1.000000 2.000000 3.000000 4.000000 5.000000 6.000000\nLast Cycle:\n"
                  "1.000000 2.000000 3.000000 4.000000 5.000000 6.000000\nSample Count: 1\n"
                  "End of File\nFile Closed\n\n");
    EXPECT_EQ(value(29, 0), 30.0f);

    // Regression: a pipe under the name froze the window (P) for good. Only a
    // regular file is read, and none larger than the store can hold.
    std::filesystem::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    alarm(60);
    EXPECT_EQ(npCaptureStdout([&] { npChannelFileLoad(state); }),
              "\nOpen File: TNG00001.CSV\n" + folder_line +
                  "Failed to open/create file: Not a regular file\nerr 8686 - cannot open file\n\n");
    alarm(0);
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << "";
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(kNPchannelFileMax + 1)), 0);  // sparse
    EXPECT_EQ(npCaptureStdout([&] { npChannelFileLoad(state); }),
              "\nOpen File: TNG00001.CSV\n" + folder_line + "err 8687 - file too large, not read: " + file +
                  " is larger than the largest channel file (" + std::to_string(kNPchannelFileMax) + " bytes)\n");
    EXPECT_EQ(value(29, 0), 30.0f);  // the store is untouched
    std::filesystem::remove(file);
}

}  // namespace

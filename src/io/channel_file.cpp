// Channel file and channel store: "TNG00001.CSV" holds one sample per line
// and one column per channel; the store keeps 128 channels of 65,535 floats.
// Rows past the store's last sample are counted but not stored, and the
// playable count never passes the store, so nothing reads or writes outside
// a channel. A field converts the number at its start whatever its length.
#include "io/channel_file.h"

#include <cstring>
#include <string>

#include "io/file_path.h"
#include "io/file_read.h"
#include "io/number_text.h"
#include "io/table_file.h"
#include "io/text_buffer.h"
#include "scene/status.h"

namespace {

constexpr int kFileChannels = 30;  // channels one row fills
constexpr int kUnplayedRows = 8;   // the last rows of a file are loaded, not played
constexpr int kEchoRows = 5;
constexpr size_t kContentEchoMax = 79;

// Reads the first 30 fields of one line. A field is a non-empty run of
// characters other than ',' and '\''; false when one is missing or holds an
// apostrophe. Fields after the 30th are not looked at.
bool readRow(const char* at, const char* end, float* values) {
    for (int k = 0; k < kFileChannels; ++k) {
        const char* stop = at;
        while (stop < end && *stop != ',' && *stop != '\'') ++stop;
        if (stop == at || (stop < end && *stop == '\'')) return false;
        // atof's rule: the number at the start of the field, 0 for none.
        if (!npParseFloat(at, stop, &values[k])) values[k] = 0.0f;
        if (k + 1 < kFileChannels) {
            if (stop == end) return false;
            at = stop + 1;
        }
    }
    return true;
}

void printSix(const float* values) {
    char line[6 * (kNPfixed6TextMax + 1) + 1];
    char* out = line;
    for (int k = 0; k < 6; ++k) {
        out = npFormatFixed6(out, values[k]);
        *out++ = k < 5 ? ' ' : '\n';
    }
    std::fwrite(line, 1, static_cast<size_t>(out - line), stdout);
}

}  // namespace

void npChannelParse(NPstate* state, const char* text, long length) {
    const char* const end = text + length;
    int sample = 0;
    float last[6] = {};
    for (const char* line = npTextSkipLineBreak(npTextLineEnd(text, end), end); line < end;) {
        const char* stop = npTextLineEnd(line, end);
        if (stop != line) {
            float values[kFileChannels];
            if (!readRow(line, stop, values)) {
                std::printf("WARNING: Bad Format\n");
            } else {
                if (sample < kNPchannelSampleMax) {
                    for (int k = 0; k < kFileChannels; ++k) {
                        state->channel_store[k * kNPchannelSampleMax + sample] = values[k];
                    }
                }
                std::memcpy(last, values, sizeof last);
                if (sample < kEchoRows) printSix(values);
                ++sample;
            }
        }
        line = npTextSkipLineBreak(stop, end);
    }
    std::printf("Last Cycle:\n");
    printSix(last);
    std::printf("Sample Count: %d\n", sample);
    int playable = sample - kUnplayedRows;
    if (playable < 1) playable = 1;
    if (playable > kNPchannelSampleMax) playable = kNPchannelSampleMax;
    state->channel_sample_count = playable;
    state->channel_sample = 0;
}

void npChannelFileLoad(NPstate* state) {
    static const char kName[] = "TNG00001.CSV";
    std::printf("\nOpen File: %s\n", kName);
    const std::string path = npAppDirectoryGet() + kName;
    const char* why = nullptr;
    FILE* file = npRegularFileOpen(path.c_str(), &why);
    if (!file) {
        std::printf("Failed to open/create file: %s\n", why);
        std::printf("err 8686 - cannot open file\n");
        std::printf("\n");
        npStatusPost(state, "could not open %s: %s", kName, why);
        return;
    }
    NPtextBuffer buffer{};
    if (!npFileReadWhole(file, path.c_str(), kNPchannelFileLimit, &buffer)) {
        npStatusPost(state, "could not read %s", kName);
        return;
    }
    if (buffer.length == 0) {
        std::printf("err 8684 - zero bytes read\n");
        npStatusPost(state, "%s is empty: no channels", kName);
    } else {
        std::printf("Channel File Content:\n");
        std::fwrite(buffer.data, 1, buffer.length < kContentEchoMax ? buffer.length : kContentEchoMax, stdout);
        std::printf("\n");
        npChannelParse(state, buffer.data, static_cast<long>(buffer.length));
        std::printf("End of File\n");
        npStatusPost(state, "playing %s, %d samples", kName, state->channel_sample_count);
    }
    const int closed = std::fclose(file);
    if (closed == 0) {
        std::printf("File Closed\n");
    } else {
        std::printf("err 4286 - file close failed, returned: %d\n", closed);
        std::printf("err 8685 - cannot close file\n");
    }
    std::printf("\n");
    npTextBufferFree(&buffer);
}

float npChannelValue(const NPstate* state, int channel, int sample) {
    if (channel < 0 || channel >= kNPchannelMax || sample < 0 || sample >= kNPchannelSampleMax) return 0.0f;
    return state->channel_store[channel * kNPchannelSampleMax + sample];
}

// Channel file and channel store: recorded samples, one column per channel,
// played back one sample per frame.
#pragma once

#include <cstdint>

#include "io/file_read.h"
#include "scene/state.h"

// The largest channel file the store can hold: a header and one line per
// sample, each of 30 fields of at most 63 characters, their commas and CR LF.
constexpr uint64_t kNPchannelFileMax = uint64_t{kNPchannelSampleMax + 1} * (30 * 64 + 1);

// What a channel file read whole may be, with its console lines.
constexpr NPfileLimit kNPchannelFileLimit = {
    kNPchannelFileMax, "err 8687 - file too large, not read: %s is larger than the largest channel file (%llu bytes)\n",
    "err 4214 - malloc failed cannot write file\n"};

// Loads "TNG00001.CSV" from the program's directory into the store. Only a
// regular file is read (anything else gets the cannot-open lines at once),
// and only one no larger than the largest channel file the store can hold
// (kNPchannelFileMax; a larger one gets one line before any byte is read).
void npChannelFileLoad(NPstate* state);

// Fills the store from the file text and sets the sample count.
void npChannelParse(NPstate* state, const char* text, long length);

// Sample `sample` of `channel`: 0 for any channel or sample outside the store,
// so no channel number from a table can read outside it.
float npChannelValue(const NPstate* state, int channel, int sample);

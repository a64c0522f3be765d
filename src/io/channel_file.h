// Channel file and channel store: recorded samples, one column per channel,
// played back one sample per frame.
#pragma once

#include "scene/state.h"

// Loads "TNG00001.CSV" from the program's directory into the store.
void npChannelFileLoad(NPstate* state);

// Fills the store from the file text and sets the sample count.
void npChannelParse(NPstate* state, const char* text, long length);

// Sample `sample` of `channel`: 0 for any channel or sample outside the store,
// so no channel number from a table can read outside it.
float npChannelValue(const NPstate* state, int channel, int sample);

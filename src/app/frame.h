// Frame update: the per-frame step shared by the plain and stereo paths
// (playback position, mouse smoothing, node update, command line).
#pragma once

#include "app/state.h"

constexpr int kNPmouseAverageCount = 10;

void npFrameUpdate(NPstate* state);

// Puts mouse_delta into the smoothing ring and sets mouse_delta_avg.
void npMouseAverage(NPstate* state);

// Frame update: the per-frame step shared by the plain and stereo paths
// (playback position, mouse smoothing, node update, command line), and the
// plain path's frame pacing.
#pragma once

#include "scene/state.h"

constexpr int kNPframeMs = 16;

void npFrameUpdate(NPstate* state);

// Puts mouse_delta into the smoothing ring (state->mouse_ring) and sets
// mouse_delta_avg.
void npMouseAverage(NPstate* state);

// Milliseconds to sleep so that a frame starting at `now` begins kNPframeMs
// after the previous frame's start `mark`; 0 when that time has passed.
int npFrameDelay(int mark, int now);

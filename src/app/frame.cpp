// Frame update: what every drawing pass advances before it draws. Display-free,
// so the update order and the smoothing ring are tested without a window.
#include "app/frame.h"

#include "anim/node_update.h"
#include "app/startup.h"

void npMouseAverage(NPstate* state) {
    NPmouseRing& ring = state->mouse_ring;
    ring.x[ring.index] = state->mouse_delta.x;
    ring.y[ring.index] = state->mouse_delta.y;

    // Summed in single precision in index order, so the average is the same
    // on every platform.
    float sum_x = 0.0f;
    float sum_y = 0.0f;
    for (int i = 0; i < kNPmouseAverageCount; ++i) {
        sum_x += ring.x[i];
        sum_y += ring.y[i];
    }
    state->mouse_delta_avg.x = sum_x / static_cast<float>(kNPmouseAverageCount);
    state->mouse_delta_avg.y = sum_y / static_cast<float>(kNPmouseAverageCount);

    // Mode 2 steers with x, which keeps accumulating until the drag ends.
    if (state->mouse_mode != 2) state->mouse_delta.x = 0.0f;
    state->mouse_delta.y = 0.0f;

    ring.index = (ring.index + 1) % kNPmouseAverageCount;
}

void npFrameUpdate(NPstate* state) {
    state->channel_sample += 1;
    if (state->channel_sample >= state->channel_sample_count) state->channel_sample = 0;

    npMouseAverage(state);
    npNodesUpdate(state);
    // The smoothed motion acts within this update only.
    state->mouse_delta_avg.x = 0.0f;
    state->mouse_delta_avg.y = 0.0f;

    npCommandLineRun(state);
}

int npFrameDelay(int mark, int now) {
    const int elapsed = now - mark;
    if (elapsed < 0) return kNPframeMs;  // never more than one frame's wait
    return elapsed < kNPframeMs ? kNPframeMs - elapsed : 0;
}

// Display-setting commands: background colour, normal rescaling, shading and
// blending modes, two spare flags, and the hand-overs to full screen and to
// the stereo display.
#include <cstdio>

#include "scene/commands.h"

namespace {

// Indexed by alpha_mode, so the order of the names is the numbering of the modes.
// kNPalphaModeCount must not exceed the number of entries, or the wrap would let the lookup run
// past the table.
constexpr const char* kNPalphaModeNames[] = {"OFF\n", "Subtractive\n", "Additive\n", "Dark\n"};
constexpr int kNPalphaModeCount = 4;
constexpr int kNPshaderModeLast = 2;  // 1 smooth, 2 flat
constexpr int kNPnormalizeLast = 2;   // 0 off, 1 off for one pass, 2 on

// The flag alone decides the next switch, so colour and flag have to change together.
void backgroundToggle(NPstate* state) {
    if (state->background_white) {
        state->background_color = {0.0f, 0.0f, 0.0f, 0.0f};
        state->background_white = 0;
        std::printf("Background Black\n");
    } else {
        state->background_color = {1.0f, 1.0f, 1.0f, 1.0f};
        state->background_white = 1;
        std::printf("Background White\n");
    }
}

}  // namespace

void npCmdDisplay(NPstate* state, int code) {
    switch (code) {
        // Subtracting from 1 swaps 0 and 1, which holds only while the flag starts as one of them.
        case kNPcmdSpareToggleA: state->spare_toggle_a = 1 - state->spare_toggle_a; break;
        case kNPcmdSpareToggleB: state->spare_toggle_b = 1 - state->spare_toggle_b; break;
        case kNPcmdBackground: backgroundToggle(state); break;
        case kNPcmdNormalize:
            state->normalize_state++;
            // Steps 0, 1, 2, then 3 becomes 0; both nonzero states print the same line.
            if (state->normalize_state > kNPnormalizeLast) state->normalize_state = 0;
            std::printf("%s", state->normalize_state == 0 ? "Disable Normalize: no rescaling\n"
                                                          : "Enable Normalize: rescale normals\n");
            break;
        case kNPcmdShaderMode:
            state->shader_mode++;
            // Wraps to 1 rather than 0, so 2 steps to 3 and lands on 1.
            if (state->shader_mode > kNPshaderModeLast) state->shader_mode = 1;
            std::printf("shader mode: %d\n", state->shader_mode);
            break;
        case kNPcmdAlphaMode:
            state->alpha_mode++;
            // Must come before the name lookup: from 3 the step gives 4, which becomes 0 and
            // prints OFF.
            if (state->alpha_mode >= kNPalphaModeCount) state->alpha_mode = 0;
            std::printf("alpha mode: %d Transparency ", state->alpha_mode);
            std::printf("%s", kNPalphaModeNames[state->alpha_mode]);
            break;
        case kNPcmdFullScreen:
            if (state->hooks.full_screen_toggle) state->hooks.full_screen_toggle(state);
            break;
        // Only raises a flag, so repeated requests before it is cleared count as one.
        case kNPcmdStereoRequest: state->stereo_request = 1; break;
        default: break;
    }
}

// GL scene set-up: the one-time material and logo state, and the per-pass
// depth, lighting, clear, blending and shading state the display settings
// select.
#pragma once

#include "scene/state.h"

constexpr const char* kNPlogoFile = "Ostrel-Logo-42900.bmp";

// The GL scene object; created once at start-up, kept by the stereo side.
struct NPglScene {
    unsigned int logo_texture;
};

// One-time set-up: identity model-view, white material driven by the current
// colour, the logo texture bound with 2D texturing on. The logo is looked for
// in the working directory, its parent and the program's directory; when none
// loads the texture stays empty and nothing is reported.
void npGlInit(NPglScene* scene);

// Reads a 24-bit bottom-up Windows bitmap into level 0 of the bound 2D
// texture. False, with the texture untouched, for a missing file, a header
// that fails a check, a file shorter than its header claims, or a failed
// allocation.
bool npLogoLoad(const char* path);

// Per-pass depth, lighting, clear, blending and light state. The picking pass
// turns off everything that could change a flat id colour.
void npGlFrameState(NPstate* state);

// Per-pass culling, shade model and normalization (normalize_state 1 becomes 2).
void npGlShadeState(NPstate* state);

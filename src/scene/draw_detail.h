// Drawing detail: how much of a big scene is drawn, and how finely. Trees
// wholly outside the view are skipped (culling); a node a few pixels across
// takes a cheaper form of its shape, and one below about a pixel becomes a
// point of its colour. The settings QUOR_DETAIL=off (exact full detail) and
// QUOR_DETAIL_PIXELS=N (the size below which the cheaper form is used) set
// it at start-up, and F7 turns detail on and off while the program runs.
#pragma once

struct NPstate;

struct NPdrawDetail {
    int cull;             // skip what lies outside the view; never changes a pixel
    int detail;           // cheaper forms and points by size on screen
    float detail_pixels;  // size on screen (pixels across) below which a node is cheaper
    float point_pixels;   // size below which a node is a point
};

constexpr float kNPdetailPixelsDefault = 8.0f;
constexpr float kNPpointPixels = 2.0f;

// The settings from the two variables' values (either may be none). A value
// that cannot be used prints one line naming it and keeps the default.
NPdrawDetail npDrawDetailFromSettings(const char* detail, const char* detail_pixels);

// Reads QUOR_DETAIL and QUOR_DETAIL_PIXELS from the environment.
NPdrawDetail npDrawDetailFromEnvironment();

// F7: detail on or off; prints "detail: on" or "detail: off" and posts it
// on the status line.
void npDrawDetailToggle(NPstate* state);

// How a node of `pixels` across on screen is drawn under these settings.
enum NPdetailForm { kNPformFull, kNPformCheap, kNPformPoint };
NPdetailForm npDetailForm(const NPdrawDetail& settings, float pixels);

// Drawing detail: how much of a big scene is drawn, and how finely. Trees
// wholly outside the view are skipped (culling); a node a few pixels across
// takes a cheaper form of its shape (fewer segments the smaller it is: a
// middle form, the cheap form, a tiny form), and one below about a pixel
// becomes a point of its colour. The settings QUOR_DETAIL=off (exact full detail) and
// QUOR_DETAIL_PIXELS=N (the size below which the cheaper form is used) set
// it at start-up, and F7 turns detail on and off while the program runs.
#pragma once

struct NPstate;

struct NPdrawDetail {
    int cull;             // skip what lies outside the view; never changes a pixel
    int detail;           // cheaper forms and points by size on screen
    float detail_pixels;  // size on screen (pixels across) below which a node is cheap
    float point_pixels;   // size below which a node is a point
    // The bands around the cheap form; a band whose bound does not lie
    // beyond the cheap form's (as 0 does) is not used.
    float tiny_pixels = 0.0f;    // from point_pixels up to this, the tiny form
    float middle_pixels = 0.0f;  // from detail_pixels up to this, the middle form
};

constexpr float kNPdetailPixelsDefault = 8.0f;
constexpr float kNPpointPixels = 2.0f;
// The middle band spans detail_pixels to this many times it, where a
// middle form's outline stays within half a pixel of the full one's.
constexpr float kNPmiddleBand = 1.5f;
// The tiny band's upper bound, where a node is a few pixels at most.
constexpr float kNPtinyPixels = 4.0f;

// The settings from the two variables' values (either may be none), with
// the bands around the cheap form that follow from them. A value that
// cannot be used prints one line naming it and keeps the default.
NPdrawDetail npDrawDetailFromSettings(const char* detail, const char* detail_pixels);

// Reads QUOR_DETAIL and QUOR_DETAIL_PIXELS from the environment.
NPdrawDetail npDrawDetailFromEnvironment();

// F7: detail on or off; prints "detail: on" or "detail: off" and posts it
// on the status line.
void npDrawDetailToggle(NPstate* state);

// How a node of `pixels` across on screen is drawn under these settings,
// from the finest form to the coarsest.
enum NPdetailForm { kNPformFull, kNPformMiddle, kNPformCheap, kNPformTiny, kNPformPoint };
NPdetailForm npDetailForm(const NPdrawDetail& settings, float pixels);

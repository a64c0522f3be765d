// Status line text: what the bottom line of the window says about the
// active node, its tree, the selection, the axes, the mouse and the frame
// rate, and the last thing that happened, fading out after a few seconds.
#pragma once

#include <cstdint>
#include <string>

#include "scene/state.h"

constexpr int64_t kNPstatusHoldMs = 4000;  // a message shows fully this long
constexpr int64_t kNPstatusFadeMs = 1000;  // then fades out over this long

// The name a node is shown by: its label from the scene key, else "record N"
// for a record id, else empty.
std::string npNodeLabel(const NPstate* state, const NPnode* node);

// Counts the selected nodes of the store. It walks every id, so the status
// line asks a few times a second, not every frame.
int npSelectedCount(const NPstate* state);

// "pin 42 'Oslo' | tree 3 of 16 | 2 selected | axes XYZ | mouse: look | 60 fps"
// for the active node; "no active node | ..." when there is none, and
// "- fps" before the rate is measured (fps 0).
std::string npStatusLineText(const NPstate* state, float fps, int selected);

struct NPstatusMessage {
    std::string text;  // empty: nothing to show
    float alpha;       // 1 while fresh, falling to 0 as it fades
};

// The message line at now_ms (npStatusClockMs time): the "F1: keys" hint until
// a key is pressed, else the last posted text while it has not faded.
NPstatusMessage npStatusMessage(const NPstate* state, int64_t now_ms);

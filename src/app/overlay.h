// On-screen overlay: the status line, help, node labels and legend drawn
// over the scene at the screen plane. Called after the scene of every shown
// image (the plain frame, each stereo eye); never from the picking pass, so
// picking and every read-back id stay as they are.
#pragma once

#include <string>
#include <vector>

#include "overlay/label_layout.h"
#include "scene/state.h"

// The parts of the overlay, for npOverlayDrawParts.
enum NPoverlayPart : unsigned {
    kNPoverlayStatus = 1u,
    kNPoverlayHelp = 2u,
    kNPoverlayLabels = 4u,
    kNPoverlayLegend = 8u,
    kNPoverlayAll = 15u,
    // What a picture of the scene shows: everything but the help.
    kNPoverlayNoHelp = kNPoverlayAll & ~kNPoverlayHelp,
    // Not a part: this frame was counted already (a later eye pass of a
    // stereo mode that shows both eyes side by side, stacked or interlaced).
    kNPoverlayNoClock = 16u,
};

// Draws every part the settings (F1 to F4) show over a width x height window,
// leaving the GL state, matrices and viewport as they were. Labels are placed
// with the model-view and projection matrices current at the call, the ones
// the scene was drawn with. Does nothing during the picking pass, on a window
// without area, or without a font.
void npOverlayDraw(NPstate* state, int width, int height);

// The same for only the parts in `parts` that the settings show.
void npOverlayDrawParts(NPstate* state, int width, int height, unsigned parts);

// The status line as the overlay shows it now (frame rate and selection
// count as last measured).
std::string npOverlayStatusText(const NPstate* state);

// The labels the overlay draws over a width x height window with the current
// model-view and projection matrices, as the label layout kept them; `texts`
// gets each one's words by its key.
std::vector<NPlabelPlaced> npOverlayLabels(const NPstate* state, int width, int height,
                                           std::vector<std::string>* texts);

// The pixel size of the overlay's text in a window that tall.
int npOverlayTextSize(int height);

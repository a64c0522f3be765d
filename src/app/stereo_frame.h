// Stereo frame: the stereo path's frame in the stereo mode of the view, drawn
// through the frame pipeline's eye pass, and its picking pass through the
// eye the cursor is on.
#pragma once

#include "scene/state.h"

struct NPheadTracking;

// Draws one frame in the view's mode: every eye pass of its plan through the
// per-eye matrices, then the overlay that combines them; leaves the whole
// window, the back buffer and every colour channel selected. A mode that
// shows one eye draws one pass (and runs the update step of the other, so
// motion keeps its speed in every mode).
void npStereoFrameDraw(NPheadTracking* head);

// Deletes the GL objects the composition keeps (also done by the first
// frame of a mode that needs none).
void npStereoFrameRelease(NPheadTracking* head);

// The picking pass of the stereo path: draws, in id colours, the eye whose
// image is under window pixel (x, y from the top), with that eye's matrices
// and in its viewport, and reads the id there; 0 for none.
int npStereoPickPass(NPstate* state, int x, int y);

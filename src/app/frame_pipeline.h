// Frame pipeline: the scene pass every drawing routine goes through, the
// plain path's frame and callbacks, and the camera view and eye pass of the
// stereo path.
#pragma once

#include "scene/state.h"

struct NPheadTracking;

// Per-pass GL state, then the scene.
void npScenePass(NPstate* state);

// One plain-path frame (update, camera view, scene), without a buffer swap.
void npSceneRender(NPstate* state);

// Look-at of the camera that views the scene: active_camera, or the first
// camera of the initial scene. `scale` multiplies the eye position only.
void npCameraView(NPstate* state, float scale);

// The plain path's drawing size, viewport and projection (the first
// camera's field of view, its aspect ratio set to width / height), with the
// model-view matrix selected after; the reshape callback's work before it
// draws.
void npProjectionSet(NPstate* state, int width, int height);

// The overlay parts the passes of this frame draw: all of them, or all but
// the help when the frame is to become a screenshot.
unsigned npOverlayPartsNow(const NPstate* state);

// What follows the scene and its overlay in every displayed frame of a
// width x height window, before the buffers are swapped (both paths call
// it): the screenshot the key asked for, then the help it left out.
void npFrameDrawn(NPstate* state, int width, int height);

// Plain-path callbacks.
void npDisplay();
void npIdle();
void npReshape(int width, int height);

// Stereo path: the camera view at 0.01 scale (the stereo idle selects the
// model-view matrix first), and the drawing of one eye.
void npStereoCameraView(NPstate* state);
void npStereoEyePass(NPheadTracking* tracking);

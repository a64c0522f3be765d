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

// Plain-path callbacks.
void npDisplay();
void npIdle();
void npReshape(int width, int height);

// Stereo path: the camera view at 0.01 scale (the stereo idle selects the
// model-view matrix first), and the drawing of one eye.
void npStereoCameraView(NPstate* state);
void npStereoEyePass(NPheadTracking* tracking);


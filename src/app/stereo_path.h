// Stereo path: the callbacks that draw both eyes through the frame pipeline,
// and the stereo start-up, both wired over the stereo library's objects
// (stereo/head_tracking.h).
#pragma once

// Registers the stereo display, reshape and idle callbacks over the plain
// ones and the eye pass's stereo request handler, and sets the initial
// projection. Returns 1.
int npStereoCallbacksSet();

// Stereo path callbacks.
void npStereoDisplay();
void npStereoIdle();
void npStereoReshape(int width, int height);

// Start-up from the stereo library's log to the first stereo frame: opens
// "HeadTracking.log", registers the stereo callbacks, initialises the
// library, creates the stereo context, runs the GL set-up, applies the
// initial viewpoint and hands the GL scene to the head-tracking object.
// Returns 0; on a failure of the library it releases the stereo objects,
// logs the reason, closes the log and returns -1, the exit status, without
// a console line.
int npStereoStartup();

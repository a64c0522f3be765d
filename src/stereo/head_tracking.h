// Head tracking: the program's single-instance objects around the stereo
// library (the head-tracking object and its stereo context), library start,
// the head pose and the per-eye matrix set-up. The stereo path's callbacks
// and start-up, which draw through the frame pipeline, are app/stereo_path.h.
#pragma once

#include "scene/state.h"

class StereoViewport;
class StereoWindow;
class TrackerSystem;
struct NPglScene;

struct NPstereoContext {
    bool eye_configured;       // between npEyeSetup and npEyeClear
    StereoViewport* viewport;  // reference-counted library objects
    StereoWindow* window;
    TrackerSystem* tracker;
};

struct NPheadTracking {
    NPglScene* scene;          // null until the GL set-up has run: nothing is drawn until then
    NPstereoContext* stereo;   // null until npStereoContextNew
    bool library_started;      // npStereoInit has succeeded for this object
    double aspect;             // of the last reshape with a height; 0 before the first
    // Passes the stereo request of command 4332 on (npStereoRequest, installed
    // with the stereo callbacks); until then a request is only cleared.
    void (*request)(NPheadTracking* head);
};

constexpr int kNPstereoWindowWidth = 1920;
constexpr int kNPstereoWindowHeight = 1080;

// The process-wide head-tracking object, created on first use.
NPheadTracking* npHeadTrackingGet();

// Initialises the stereo library once for the head-tracking object. 1 on
// success (or when it already is), 0 on failure, with "Failed to synchronize
// the left and right frame." in the log. A failed start-up releases the
// object, so a new one starts the library afresh.
int npStereoInit(NPheadTracking* head);

// Creates the stereo context with its tracker system, stereo window and
// viewport and prints the stereo level and parallax. 0 when any of the
// three could not be created (what was created stays in the context for
// npStereoRelease).
int npStereoContextNew(NPheadTracking* head);

// Releases the stereo objects and deletes the head-tracking object (after a
// failed start-up); npHeadTrackingGet makes a new one afterwards.
void npStereoRelease();

// Initial viewpoint: eye x, y, z, centre x, y, z, up x, y, z. The eye sits
// where the display record places the viewer, else at (0, 0, 20).
void npInitialViewGet(NPheadTracking* head, float view[9]);

// Captures the head pose (identity without a tracked head) and hands it to
// the viewport's frustum.
void npHeadPoseUpdate(NPstereoContext* stereo);

// Eye 0 (left) or 1 (right) of a context: pushes both matrices and loads the eye's
// model-view (eye view x camera view) and projection. npEyeClear pops them.
void npEyeSetup(NPstereoContext* stereo, int eye);
void npEyeClear(NPstereoContext* stereo);

// The stereo window follows the toolkit window to (x, y), but only when both
// coordinates differ from its own.
void npStereoWindowFollow(NPstereoContext* stereo, int x, int y);

// Hands the stereo request of command 4332 to the stereo window's buffer
// object. The eye pass calls it once per request (installed by
// the stereo callbacks); without a window or buffer object it does nothing.
void npStereoRequest(NPheadTracking* head);

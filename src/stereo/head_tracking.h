// Head tracking: the program's single-instance objects around the stereo
// library (the head-tracking object and its stereo context), library start,
// the head pose and the per-eye matrix set-up. The stereo path's callbacks
// and start-up, which draw through the frame pipeline, are app/stereo_path.h.
#pragma once

#include "scene/state.h"
#include "stereo/model/display_model.h"
#include "stereo/model/stereo_mode.h"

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

// How the stereo path shows the eyes: the mode, the display model and the
// separation, the window size and the GL texture the composition keeps.
struct NPstereoView {
    NPstereoMode mode = kNPstereoMono;
    NPdisplayModel display = kNPdisplayDesktop;
    float separation_scale = 1.0f;  // 1: the comfortable separation; 0: identical eyes
    int width = 640, height = 480;  // the window, from the stereo reshape
    unsigned keep_texture = 0;      // the first eye pass, for the rows and anaglyph overlays
    int keep_width = 0, keep_height = 0;
    long long dropped_seen = 0;  // tracker drops already posted on the status line
    bool path_live = false;      // the stereo callbacks draw (until the first Esc)
    int pass = 0;                // the eye pass of the frame being drawn: 0 or 1
};

struct NPheadTracking {
    NPglScene* scene;         // null until the GL set-up has run: nothing is drawn until then
    NPstereoContext* stereo;  // null until npStereoContextNew
    bool library_started;     // npStereoInit has succeeded for this object
    double aspect;            // of the last reshape with a height; 0 before the first
    // Passes the stereo request of command 4332 on (npStereoRequest, installed
    // with the stereo callbacks); until then a request is only cleared.
    void (*request)(NPheadTracking* head);
    NPstereoView view;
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
// object and switches the mode between the anaglyph and the left eye alone
// (a quad-buffered mode stays). The eye pass calls it once per request
// (installed by npStereoCallbacksSet); without a window it does nothing.
void npStereoRequest(NPheadTracking* head);

// --- Stereo view (stereo_view_gl.cpp) ------------------------------------

// Reads the settings QUOR_STEREO_MODE (else QUOR_STEREO_ANAGLYPH=1, else the
// quad buffer where the window has stereo buffers, else mono),
// QUOR_STEREO_DISPLAY and QUOR_STEREO_SEPARATION into the view, with one
// console line for each value it refuses and one naming a mode a setting chose.
void npStereoViewStart(NPheadTracking* head);

// Hands the display model, the eye image size and the separation of the
// current mode and window to the frustum.
void npStereoViewApply(NPheadTracking* head);

// Whether the current GL context has quad-buffered stereo.
bool npStereoQuadOffered();

// The mode key: the next (direction +1) or previous mode, passing over the
// quad buffer on a display without it with one line; prints
// "Stereo mode: NAME" and posts it on the status line.
void npStereoModeStep(NPstate* state, int direction);
// Sets the mode (the quad buffer only where offered), prints and posts it.
// False when the quad buffer is asked for and not offered.
bool npStereoModeSet(NPstate* state, NPstereoMode mode);

// The separation key: scales the separation a step up or down (to 0, where
// both eyes see the same image); prints and posts the scale and the
// separation on screen of a point at infinity.
void npStereoSeparationStep(NPstate* state, int direction);

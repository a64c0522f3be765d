// Head tracking: the head-tracking object, library start, the stereo context
// and its release, the initial viewpoint, the head pose, the window position
// and the stereo request.
//
// The head-tracking object is the one process-wide object of the stereo side:
// the stereo callbacks, like every freeglut callback, take no argument, and
// the stereo library it wraps (its log, its start) is process-wide itself.
// It lives from npHeadTrackingGet to npStereoRelease.
#include "stereo/head_tracking.h"

#include <cstdio>

#include "stereo/lib/stereo_gl.h"
#include "stereo/lib/tracker.h"
#include "stereo/window_lookup.h"

namespace {

NPheadTracking* g_head_tracking = nullptr;

constexpr const char kNPgameModeTitle[] = "Quor - GameMode";
constexpr float kNPinitialEyeDefault[3] = {0.0f, 0.0f, 20.0f};

}  // namespace

NPheadTracking* npHeadTrackingGet() {
    if (!g_head_tracking) g_head_tracking = new NPheadTracking{};
    return g_head_tracking;
}

int npStereoInit(NPheadTracking* head) {
    // At start-up the main window is titled "Quor", so no game-mode window is found.
    const unsigned long handle = npWindowFindByTitle(kNPgameModeTitle);
    if (head->library_started) return 1;
    if (StereoGl::initialize(handle) != 0) {
        if (Log* log = Log::get()) log->log(kEntryError, "Failed to synchronize the left and right frame.\n");
        return 0;
    }
    head->library_started = true;
    return 1;
}

int npStereoContextNew(NPheadTracking* head) {
    auto* stereo = new NPstereoContext{false, nullptr, nullptr, new TrackerSystem(nullptr)};
    head->stereo = stereo;
    stereo->window = StereoGl::createStereoWindow(0, 0, kNPstereoWindowWidth, kNPstereoWindowHeight, kStereoModeAuto);
    stereo->viewport = StereoGl::createStereoViewport();
    if (!stereo->tracker || !stereo->window || !stereo->viewport) return 0;
    stereo->viewport->setup(1);
    npStereoViewStart(head);
    if (StereoFrustum* frustum = stereo->viewport->getFrustum()) {
        std::printf("StereoLevel: %f\n", frustum->getStereoLevel());
        std::printf("parallax: %f\n", frustum->getParallax());
    }
    stereo->window->attachViewport(stereo->viewport, -1);
    return 1;
}

void npStereoRelease() {
    NPheadTracking* head = g_head_tracking;
    if (!head) return;
    if (NPstereoContext* stereo = head->stereo) {
        // The window first: it holds a reference to the viewport.
        if (stereo->window) stereo->window->removeReference();
        stereo->window = nullptr;
        if (stereo->viewport) stereo->viewport->removeReference();
        stereo->viewport = nullptr;
        if (stereo->tracker) stereo->tracker->removeReference();
        delete stereo;
        head->stereo = nullptr;
    }
    delete head;
    g_head_tracking = nullptr;
}

void npInitialViewGet(NPheadTracking* head, float view[9]) {
    const StereoDisplayRecord* record = nullptr;
    if (head && head->stereo && head->stereo->window) record = head->stereo->window->getDisplayRecord();
    for (int i = 0; i < 3; ++i) {
        view[i] = record ? -record->v[i] : kNPinitialEyeDefault[i];
        view[3 + i] = record ? view[i] + record->v[i] : 0.0f;
        view[6 + i] = i == 1 ? 1.0f : 0.0f;
    }
}

void npHeadPoseUpdate(NPstereoContext* stereo) {
    if (!stereo || !stereo->tracker) return;
    stereo->tracker->captureTargets();
    Matrix4 pose = Matrix4::IDENTITY();
    const TrackerTarget* head = stereo->tracker->getDefaultHeadTarget();
    if (!head || !head->isEnabled() || !head->getPose(pose)) pose = Matrix4::IDENTITY();
    if (!stereo->viewport) return;
    if (StereoFrustum* frustum = stereo->viewport->getFrustum()) frustum->setHeadPose(pose, 0);
}

void npStereoWindowFollow(NPstereoContext* stereo, int x, int y) {
    if (!stereo || !stereo->window) return;
    StereoWindow* window = stereo->window;
    if (x != window->getXPosition() && y != window->getYPosition()) window->setPosition(x, y);
}

void npStereoRequest(NPheadTracking* head) {
    if (!head || !head->stereo || !head->stereo->window) return;
    if (StereoBuffer* buffer = head->stereo->window->getBuffer()) buffer->request();
    // The request switches a window between the anaglyph and the left eye
    // alone, as it always has; a quad-buffered mode stays. Quietly on the
    // console, as before (the eye pass posts it on the status line).
    NPstereoView& view = head->view;
    if (view.mode == kNPstereoQuadBuffer) return;
    view.mode = view.mode == kNPstereoAnaglyph ? kNPstereoLeftEye : kNPstereoAnaglyph;
    npStereoViewApply(head);
}

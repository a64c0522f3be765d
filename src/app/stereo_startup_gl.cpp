// Stereo start-up: the steps from opening the stereo library's log to the
// first stereo frame, and the failed start-up that ends the process.
#include <GL/glu.h>

#include "app/gl_scene.h"
#include "app/stereo_path.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/common.h"

namespace {

constexpr const char kNPheadTrackingLog[] = "HeadTracking.log";
constexpr int kNPstartupFailed = -1;

// The console stays silent: the reason goes to the log, which is closed so
// it is complete when the process ends.
int startupFail(const char* message) {
    npStereoRelease();
    if (Log* log = Log::get()) log->log(kEntryInfo, "%s", message);
    Log::close();
    return kNPstartupFailed;
}

}  // namespace

int npStereoStartup() {
    Log::create(kNPheadTrackingLog, kEntryInfo);
    if (Log* log = Log::get()) log->log(kEntryInfo, "HeadTracking startup.\n");
    NPheadTracking* head = npHeadTrackingGet();
    npStereoCallbacksSet();
    if (!npStereoInit(head)) return startupFail("Error synchronizing eyes.\n");
    if (!npStereoContextNew(head)) return startupFail("Error initializing stereo window.\n");

    // Kept for the whole run: the stereo display draws once it is set.
    auto* scene = new NPglScene{};
    npGlInit(scene);
    float view[9];
    npInitialViewGet(head, view);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(view[0], view[1], view[2], view[3], view[4], view[5], view[6], view[7], view[8]);
    head->scene = scene;
    return 0;
}

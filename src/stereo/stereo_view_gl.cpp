// Stereo view: the settings that choose the mode, the display model and the
// separation at start, the mode and separation keys, and handing the model
// and the separation to the frustum whenever the mode or the window changes.
#include <GL/freeglut.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/status.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"

namespace {

constexpr const char kNPmodeSetting[] = "QUOR_STEREO_MODE";
constexpr const char kNPdisplaySetting[] = "QUOR_STEREO_DISPLAY";
constexpr const char kNPseparationSetting[] = "QUOR_STEREO_SEPARATION";

// Null while any link of the chain is missing; npStereoViewApply then does nothing, and the values
// wait in head->view.
StereoFrustum* frustumGet(NPheadTracking* head) {
    return head->stereo && head->stereo->viewport ? head->stereo->viewport->getFrustum() : nullptr;
}

// After the first Esc the plain view draws one image: a change shows only
// on the stereo view, which does not come back in this run.
void plainPathNote() {
    if (!npHeadTrackingGet()->view.path_live)
        std::printf("Stereo modes show on the start-up view only; after Esc the window shows one image\n");
}

// The console line is printed either way; the status line needs a state, which npStereoViewStart
// does not have and passes as null.
void modeAnnounce(NPstate* state, NPstereoMode mode) {
    std::printf("Stereo mode: %s\n", npStereoModeName(mode));
    if (state) npStatusPost(state, "Stereo: %s", npStereoModeName(mode));
}

void quadRefused() { std::printf("Stereo mode quad buffer not offered by this display, skipped\n"); }

// The screen's width in pixels; 0 (the model's 1920) without a window
// toolkit, as for pictures made without a window.
int screenWidth() { return glutGet(GLUT_INIT_STATE) ? glutGet(GLUT_SCREEN_WIDTH) : 0; }

// The separation is worked out for the size of one eye's image, not of the window, so it changes
// with the mode as well as with the window. The screen row is passed as 0 because only the image
// sizes of the plan are used.
NPstereoSeparation separationNow(const NPheadTracking* head) {
    const NPstereoView& view = head->view;
    const NPstereoFramePlan plan = npStereoFramePlan(view.mode, view.width, view.height, 0);
    return npStereoSeparation(view.display, screenWidth(), plan.image_width, plan.image_height, view.separation_scale);
}

// The display model, comfortable separation scale and mode from the settings.
void settingsRead(NPheadTracking* head) {
    NPstereoView& view = head->view;
    // A variable that is set but empty counts as unset, here and for the other two settings.
    if (const char* text = std::getenv(kNPdisplaySetting); text && *text) {
        char why[128] = "";
        if (!npDisplayModelParse(text, &view.display, why, sizeof why))
            std::printf("%s \"%s\": %s (screen width, height, viewer distance, eye separation); using %g %g %g %g\n",
                        kNPdisplaySetting, text, why, view.display.width_m, view.display.height_m,
                        view.display.viewer_distance_m, view.display.eye_separation_m);
    }
    // Read after the display model, because the largest scale allowed depends on it.
    if (const char* text = std::getenv(kNPseparationSetting); text && *text) {
        float scale = -1.0f;
        const char* end = text + std::strlen(text);
        const auto [next, error] = std::from_chars(text, end, scale);
        const float top = npStereoScaleMax(view.display);
        // The whole text must be a number, so "1.5x" is refused. from_chars also reads "inf" and
        // "nan", hence the finite test. The 1e-4 lets through a value that misses the limit by
        // float rounding only.
        if (error == std::errc() && next == end && std::isfinite(scale) && scale >= 0.0f && scale <= top + 1e-4f)
            view.separation_scale = scale;
        else
            std::printf("%s \"%s\": expected a scale from 0 to %.2f, using 1\n", kNPseparationSetting, text, top);
    }
}

}  // namespace

// Asks the current GL context, so a context must exist before this is called; that holds for
// npStereoViewStart, npStereoModeSet and npStereoModeStep too.
bool npStereoQuadOffered() {
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    return stereo == GL_TRUE;
}

// Hands everything in head->view to the frustum again, so callers change the view first and then
// call this. It can be repeated: nothing is accumulated from one call to the next.
void npStereoViewApply(NPheadTracking* head) {
    StereoFrustum* frustum = frustumGet(head);
    if (!frustum) return;
    const NPstereoView& view = head->view;
    // Starting from the library's default keeps its values for fields that the view does not hold.
    StereoDisplayModel display = kStereoDisplayDefault;
    display.width_m = view.display.width_m;
    display.height_m = view.display.height_m;
    display.viewer_distance = view.display.viewer_distance_m;
    display.eye_separation = view.display.eye_separation_m;
    frustum->setDisplay(display);
    const NPstereoFramePlan plan = npStereoFramePlan(view.mode, view.width, view.height, 0);
    // The library's window gets the size of one eye's image, so that the aspect fits. Side by side
    // in a 1920 x 1080 window this is 960 x 1080, while the squeezed modes keep 1920 x 1080.
    if (head->stereo->window)
        head->stereo->window->resize(static_cast<unsigned>(plan.image_width), static_cast<unsigned>(plan.image_height));
    // Comes after setDisplay, which carries the unscaled eye separation; this call gives the one
    // with the user's scale in it.
    frustum->setEyeSeparation(separationNow(head).frustum_m);
}

void npStereoViewStart(NPheadTracking* head) {
    settingsRead(head);
    NPstereoView& view = head->view;
    const bool quad = npStereoQuadOffered();
    // The default when no setting names a usable mode: quad buffer if the display has it, then
    // anaglyph if the library's options ask for it, else mono.
    view.mode = quad ? kNPstereoQuadBuffer : StereoGl::options().anaglyph ? kNPstereoAnaglyph : kNPstereoMono;
    if (const char* text = std::getenv(kNPmodeSetting); text && *text) {
        // Parsed into a copy, so a refused word or a refused quad buffer leaves the default chosen
        // above in place.
        NPstereoMode mode = view.mode;
        if (!npStereoModeParse(text, &mode)) {
            std::printf(
                "%s \"%s\": not a mode (mono, quad-buffer, anaglyph, rows, side-by-side, "
                "side-by-side-half, top-bottom, left, right); using %s\n",
                kNPmodeSetting, text, npStereoModeKey(view.mode));
        } else if (mode == kNPstereoQuadBuffer && !quad) {
            quadRefused();
        } else {
            view.mode = mode;
            modeAnnounce(nullptr, view.mode);
        }
    }
    // Applied on every path, since the display model and the scale need to reach the frustum even
    // when no mode was set.
    npStereoViewApply(head);
}

// A refused quad buffer returns before anything is changed, so the current mode stays on screen.
// The mode has to be stored before npStereoViewApply, which reads it from the view.
bool npStereoModeSet(NPstate* state, NPstereoMode mode) {
    if (mode == kNPstereoQuadBuffer && !npStereoQuadOffered()) {
        quadRefused();
        return false;
    }
    NPheadTracking* head = npHeadTrackingGet();
    head->view.mode = mode;
    npStereoViewApply(head);
    modeAnnounce(state, mode);
    plainPathNote();
    return true;
}

void npStereoModeStep(NPstate* state, int direction) {
    bool skipped = false;
    const NPstereoMode next =
        npStereoModeNext(npHeadTrackingGet()->view.mode, direction, npStereoQuadOffered(), &skipped);
    // The refusal is printed here because the cycle has already passed over the quad buffer: the
    // mode handed on is another one, and npStereoModeSet has no reason to print the line again.
    if (skipped) quadRefused();
    npStereoModeSet(state, next);
}

void npStereoSeparationStep(NPstate* state, int direction) {
    NPheadTracking* head = npHeadTrackingGet();
    NPstereoView& view = head->view;
    // The step is taken from the current scale and depends on the display model. The new scale
    // must be stored before the apply and before separationNow, as both read it from the view.
    view.separation_scale = npStereoScaleStep(view.display, view.separation_scale, direction);
    npStereoViewApply(head);
    const NPstereoSeparation separation = separationNow(head);
    std::printf("Stereo separation: x%.2f, %.0f px at infinity\n", view.separation_scale, separation.screen_px);
    npStatusPost(state, "Stereo separation x%.2f (%.0f px at infinity)", view.separation_scale, separation.screen_px);
    plainPathNote();
}

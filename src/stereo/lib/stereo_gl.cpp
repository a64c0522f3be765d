// Stereo component: library start, stereo window, buffer object, viewport
// and frustum. The only GL calls of the library are in StereoBuffer. Whether
// the library has started, and its options (read once from the environment),
// are process-wide, as the display it synchronises with is.
#include "stereo/lib/stereo_gl.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps the head pose, display and window size for the two eyes and steers each eye's drawing to
// its buffer, leaving the arithmetic to stereo_math. A successful initialize comes first, since
// the create functions give null before it. A window holds a reference to its viewport, which owns
// the frustum that setup makes; window sizes are passed down this chain, while poses go straight
// to the frustum. In a frame, selectEyeBuffer belongs before each eye's drawing and endFrame after
// both, with the GL context current. The assertion lets a plan's buffer value go to glDrawBuffer
// unconverted.
static_assert(kStereoBufferBack == GL_BACK && kStereoBufferBackLeft == GL_BACK_LEFT &&
              kStereoBufferBackRight == GL_BACK_RIGHT);

namespace {

bool g_initialized = false;

bool environmentFlag(const char* name) {
    const char* value = std::getenv(name);
    return value && std::strcmp(value, "1") == 0;
}

void planApply(const StereoEyePlan& plan) {
    GLboolean double_buffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    // A single-buffered context has no back buffer to name.
    const unsigned buffer = double_buffered ? plan.draw_buffer : GL_FRONT;
    glDrawBuffer(buffer);
    // Set on every call because GL keeps the mask: one eye's anaglyph mask would otherwise carry
    // over into the next eye's drawing and clears.
    glColorMask(plan.mask[0], plan.mask[1], plan.mask[2], plan.mask[3]);
}

}  // namespace

// --- Buffer object -----------------------------------------------------

void StereoBuffer::resolveMode() {
    // Left eye and anaglyph are settled modes and return at once; the quad buffer is checked
    // against the context on each call. On a mono context Auto becomes the anaglyph or the left
    // eye by option, whereas an explicit quad buffer becomes the left eye whatever the option
    // says.
    if (mode_ != kStereoModeAuto && mode_ != kStereoModeQuadBuffer) return;
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    if (stereo) {
        mode_ = kStereoModeQuadBuffer;
        return;
    }
    // Without a right back buffer, naming one would be a GL error.
    mode_ = StereoGl::options().anaglyph && mode_ == kStereoModeAuto ? kStereoModeAnaglyph : kStereoModeLeftEye;
}

void StereoBuffer::selectEyeBuffer(unsigned buffer) {
    resolveMode();
    planApply(stereoEyePlan(mode_ == kStereoModeQuadBuffer, mode_ == kStereoModeAnaglyph, buffer));
}

void StereoBuffer::endFrame() { planApply(stereoEyePlan(false, false, kStereoBufferBack)); }

// Resolving first gives a request made before the first eye pass a concrete mode to flip: Auto on
// a mono context without the anaglyph option becomes left eye, then anaglyph. In quad-buffered
// mode the request is only counted and logged.
void StereoBuffer::request() {
    ++requests_;
    resolveMode();
    if (mode_ == kStereoModeLeftEye)
        mode_ = kStereoModeAnaglyph;
    else if (mode_ == kStereoModeAnaglyph)
        mode_ = kStereoModeLeftEye;
    if (Log* log = Log::get())
        log->log(kEntryInfo, "Stereo request: %s.\n",
                 mode_ == kStereoModeAnaglyph  ? "anaglyph"
                 : mode_ == kStereoModeLeftEye ? "left eye"
                                               : "quad-buffered, unchanged");
}

// --- Frustum -------------------------------------------------------------

float StereoFrustum::getStereoLevel() const { return stereoLevel(display_); }

// Level and parallax use the display model's own eye separation, so setEyeSeparation leaves both
// unchanged.
float StereoFrustum::getParallax() const { return stereoParallax(display_); }

void StereoFrustum::setHeadPose(const Matrix4& pose, int frame) {
    if (frame != 0) return;
    StereoMatrix in;
    std::memcpy(in.data(), pose.m, sizeof pose.m);
    // Cleaned before it is stored, so eyeOffset starts from finite values; a replaced pose still
    // counts as an update.
    const StereoMatrix safe = stereoPoseSanitize(in);
    std::memcpy(pose_.m, safe.data(), sizeof pose_.m);
    ++pose_updates_;
}

StereoVec3 StereoFrustum::eyeOffset(int eye) const {
    StereoMatrix pose;
    std::memcpy(pose.data(), pose_.m, sizeof pose_.m);
    return stereoEyeOffset(pose, separation_, eye);
}

void StereoFrustum::getEyeViewMatrix(int eye, float out[16]) const {
    const StereoMatrix view = stereoEyeView(eyeOffset(eye));
    std::memcpy(out, view.data(), sizeof(float) * 16);
}

void StereoFrustum::getEyeProjectionMatrix(int eye, float out[16]) const {
    const StereoMatrix projection = stereoEyeProjection(display_, screenArea(), eyeOffset(eye));
    std::memcpy(out, projection.data(), sizeof(float) * 16);
}

void StereoFrustum::setDisplay(const StereoDisplayModel& display) {
    const bool valid = std::isfinite(display.width_m) && std::isfinite(display.height_m) &&
                       std::isfinite(display.viewer_distance) && display.width_m > 0 && display.height_m > 0 &&
                       display.viewer_distance > 0;
    if (valid) display_ = display;
}

void StereoFrustum::setEyeSeparation(float separation) {
    separation_ = std::isfinite(separation) && separation > 0 ? separation : 0.0f;
}

// --- Viewport ------------------------------------------------------------

StereoViewport::~StereoViewport() { delete frustum_; }

void StereoViewport::setup(int flags) {
    // A second setup starts the frustum afresh: pose, display model and separation return to their
    // defaults, only the pixel size carries over, and pointers from an earlier getFrustum dangle.
    delete frustum_;
    frustum_ = new StereoFrustum((flags & 1) ? kStereoDisplayDefault.eye_separation : 0.0f);
    frustum_->width_px_ = width_px_;
    frustum_->height_px_ = height_px_;
}

// --- Window --------------------------------------------------------------

StereoWindow::StereoWindow(int x, int y, unsigned width, unsigned height, StereoMode mode, bool has_record)
    : x_(x),
      y_(y),
      width_(width),
      height_(height),
      buffer_(mode),
      has_record_(has_record),
      record_{{0.0f, 0.0f, -kStereoDisplayDefault.viewer_distance}} {}

StereoWindow::~StereoWindow() {
    if (viewport_) viewport_->removeReference();
}

void StereoWindow::attachViewport(StereoViewport* viewport, int) {
    // Only whole-window viewports exist here, so the index has nothing to choose.
    if (viewport) viewport->addReference();
    // Released only after the new reference is taken, so attaching the same viewport again cannot
    // drop its last reference and delete it.
    if (viewport_) viewport_->removeReference();
    viewport_ = viewport;
    resize(width_, height_);
}

void StereoWindow::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

void StereoWindow::resize(unsigned width, unsigned height) {
    width_ = width;
    height_ = height;
    if (!viewport_) return;
    // Sizes past int range are no window; stereoScreenArea treats < 1 as 1.
    viewport_->width_px_ = width > 1u << 30 ? 1 : static_cast<int>(width);
    viewport_->height_px_ = height > 1u << 30 ? 1 : static_cast<int>(height);
    // Before setup there is no frustum; the viewport remembers the size and setup copies it.
    if (viewport_->frustum_) {
        viewport_->frustum_->width_px_ = viewport_->width_px_;
        viewport_->frustum_->height_px_ = viewport_->height_px_;
    }
}

// --- Library -------------------------------------------------------------

StereoOptions& StereoGl::options() {
    // Built on the first call, so later environment changes have no effect; callers can still
    // change the switches through the returned reference.
    static StereoOptions options{environmentFlag("QUOR_STEREO_ANAGLYPH"), environmentFlag("QUOR_STEREO_FAIL_INIT"),
                                 true, false};
    return options;
}

int StereoGl::initialize(unsigned long) {
    // The window handle would pick the display to synchronise with; this
    // library drives whichever display the GL context is on.
    if (options().fail_initialize) return 1;
    g_initialized = true;
    return 0;
}

StereoWindow* StereoGl::createStereoWindow(int x, int y, unsigned width, unsigned height, StereoMode mode) {
    if (!g_initialized || options().fail_window) return nullptr;
    return new StereoWindow(x, y, width, height, mode, options().display_record);
}

StereoViewport* StereoGl::createStereoViewport() { return g_initialized ? new StereoViewport() : nullptr; }

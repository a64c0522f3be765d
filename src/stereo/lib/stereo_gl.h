// Stereo component of the stereo-display and head-tracking library: library
// start, the stereo window with its buffer object and display record, the
// viewport and its stereo frustum. The frustum turns the head pose into
// per-eye view and projection matrices for a physical display
// (stereo_math.h); the buffer object routes each eye's drawing to its buffer.
//
// Settings come from the environment when the library is first used:
//   QUOR_STEREO_ANAGLYPH=1   mono windows show a red/cyan anaglyph instead
//                            of the left eye alone
//   QUOR_STEREO_FAIL_INIT=1  StereoGl::initialize fails (tests of the
//                            program's failed start-up)
#pragma once

#include "stereo/lib/common.h"
#include "stereo/lib/stereo_math.h"

// How a window shows the two eyes.
enum StereoMode : int {
    kStereoModeAuto = -1,       // quad-buffered when the GL context has stereo buffers, else mono
    kStereoModeQuadBuffer = 0,  // each eye in its own back buffer (falls back to mono without them)
    kStereoModeLeftEye = 1,     // mono: the left eye alone
    kStereoModeAnaglyph = 2,    // mono: left eye red, right eye green and blue
};

struct StereoOptions {
    bool anaglyph = false;         // the mono fallback of kStereoModeAuto
    bool fail_initialize = false;  // test switch: initialize reports failure
    bool display_record = true;    // test switch: windows made from now on have no display record
    bool fail_window = false;      // test switch: createStereoWindow gives none
};

// Where the viewer sits: v points from the default head position to the
// centre of the screen, in metres.
struct StereoDisplayRecord {
    float v[3];
};

// One window's eye buffers. Works on the current GL context.
class StereoBuffer {
public:
    // Directs the following drawing to GL_BACK_LEFT (1026) or GL_BACK_RIGHT
    // (1027) as the window's mode allows; any other value selects the whole
    // back buffer. Never raises a GL error.
    void selectEyeBuffer(unsigned buffer);
    // After both eyes: the whole back buffer and every colour channel again,
    // so drawing outside the eye passes (picking) is not masked.
    void endFrame();
    // The user's stereo request: switches a mono window between the left eye
    // alone and the anaglyph.
    void request();
    int requestCount() const { return requests_; }
    // The mode in force; kStereoModeAuto until the first eye is selected.
    StereoMode mode() const { return mode_; }

private:
    friend class StereoWindow;
    explicit StereoBuffer(StereoMode mode) : mode_(mode) {}
    void resolveMode();
    StereoMode mode_;
    int requests_ = 0;
};

class StereoFrustum {
public:
    float getStereoLevel() const;
    float getParallax() const;
    // Pose of the head relative to its default position, in the display's
    // frame (frame 0, the only one this library knows; other frames are
    // ignored). A non-finite pose counts as the identity.
    void setHeadPose(const Matrix4& pose, int frame);
    // Eye 0 (left), 1 (right) or 2 (the head centre); 16 floats,
    // column-major, always finite.
    void getEyeViewMatrix(int eye, float out[16]) const;
    void getEyeProjectionMatrix(int eye, float out[16]) const;
    // The display the frustums are made for (a model with a size or distance
    // of 0 or less, or not finite, is refused and the old one kept) and the
    // distance between the two eyes, in the display's metres (below 0 or not
    // finite counts as 0).
    void setDisplay(const StereoDisplayModel& display);
    void setEyeSeparation(float separation);
    float eyeSeparation() const { return separation_; }

    const Matrix4& headPose() const { return pose_; }
    int headPoseUpdates() const { return pose_updates_; }
    StereoScreenArea screenArea() const { return stereoScreenArea(display_, width_px_, height_px_); }

private:
    friend class StereoViewport;
    friend class StereoWindow;
    explicit StereoFrustum(float separation) : separation_(separation) {}
    StereoVec3 eyeOffset(int eye) const;
    StereoDisplayModel display_ = kStereoDisplayDefault;
    float separation_;
    int width_px_ = kStereoDisplayDefault.width_px;
    int height_px_ = kStereoDisplayDefault.height_px;
    Matrix4 pose_ = Matrix4::IDENTITY();
    int pose_updates_ = 0;
};

class StereoViewport : public ReferenceObject {
public:
    // The frustum, or null before setup.
    StereoFrustum* getFrustum() { return frustum_; }
    // flags 1: a head-tracked eye pair; 0: both eyes at the head centre.
    void setup(int flags);

private:
    friend class StereoGl;
    friend class StereoWindow;
    StereoViewport() = default;
    ~StereoViewport() override;
    StereoFrustum* frustum_ = nullptr;
    int width_px_ = kStereoDisplayDefault.width_px;
    int height_px_ = kStereoDisplayDefault.height_px;
};

class StereoWindow : public ReferenceObject {
public:
    StereoBuffer* getBuffer() { return &buffer_; }
    // index -1: the viewport fills the window. The window keeps a reference.
    void attachViewport(StereoViewport* viewport, int index);
    void setPosition(int x, int y);
    int getXPosition() const { return x_; }
    int getYPosition() const { return y_; }
    // The attached viewport's frustum follows the new size.
    void resize(unsigned width, unsigned height);
    // Null when the display did not say where the viewer sits.
    const StereoDisplayRecord* getDisplayRecord() const { return has_record_ ? &record_ : nullptr; }

private:
    friend class StereoGl;
    StereoWindow(int x, int y, unsigned width, unsigned height, StereoMode mode, bool has_record);
    ~StereoWindow() override;
    int x_, y_;
    unsigned width_, height_;
    StereoBuffer buffer_;
    StereoViewport* viewport_ = nullptr;
    bool has_record_;
    StereoDisplayRecord record_;
};

class StereoGl {
public:
    // Starts the library for the window with this native handle (0 for none).
    // 0 on success, non-zero on failure. Again after a success: 0.
    static int initialize(unsigned long native_window);
    // Null before initialize has succeeded (or with the fail_window switch).
    static StereoWindow* createStereoWindow(int x, int y, unsigned width, unsigned height, StereoMode mode);
    static StereoViewport* createStereoViewport();
    static StereoOptions& options();
};

// Stereo math of the stereo-display library: the physical display model, the
// eye positions of a tracked head, the per-eye off-axis projection and view,
// and the per-eye buffer plan. Pure functions of plain values; no GL here, so
// every number the library hands to GL can be checked without a display.
//
// Units are metres. The program draws its stereo path at one hundredth of its
// scene units, so one scene unit is a centimetre in front of the viewer.
#pragma once

#include <array>

using StereoMatrix = std::array<float, 16>;  // column-major, as glLoadMatrixf takes it

struct StereoVec3 {
    float x, y, z;
};

// The display the viewer looks at and where the viewer sits.
struct StereoDisplayModel {
    float width_m;          // visible width of the screen
    float height_m;         // visible height of the screen
    int width_px;           // the screen's pixels across
    int height_px;          // and down
    float viewer_distance;  // default head position, in front of the screen centre
    float eye_separation;   // between the two eyes
    float clip_near;
    float clip_far;
};

// A 1920 x 1080 desktop monitor seen from arm's length by an average adult.
constexpr StereoDisplayModel kStereoDisplayDefault{0.52f, 0.29f, 1920, 1080, 0.6f, 0.065f, 0.01f, 1000.0f};

// Closest an eye may come to the screen plane; keeps the frustum finite when a
// tracked head touches or passes the screen.
constexpr float kStereoEyeDistanceMin = 0.01f;

constexpr int kStereoEyeLeft = 0;
constexpr int kStereoEyeRight = 1;
constexpr int kStereoEyeCentre = 2;  // between the two: the mono view

// The screen area the image fills for a window of the given pixel size: as
// large as the display allows at the window's aspect, so a small preview
// window shows the same view as the full screen. Sizes below one pixel count
// as one.
struct StereoScreenArea {
    float width_m;
    float height_m;
};
StereoScreenArea stereoScreenArea(const StereoDisplayModel& display, int width_px, int height_px);

// True when all sixteen elements are finite numbers.
bool stereoMatrixFinite(const StereoMatrix& m);

// The pose the library works with: the given one when it is finite, else the
// identity, so a bad tracker sample cannot poison the eye matrices.
StereoMatrix stereoPoseSanitize(const StereoMatrix& pose);

// Eye position relative to the default head position (the camera of the
// program's view): the pose's translation plus half the separation along the
// head's own x axis, to the left for eye 0 and to the right for eye 1; eye 2
// is the head centre. separation 0 puts both eyes at the head centre.
StereoVec3 stereoEyeOffset(const StereoMatrix& pose, float separation, int eye);

// View matrix of an eye at the given offset: the scene moves opposite to the
// eye; the eye keeps looking square at the screen, as a head-tracked screen
// is a fixed window into the scene.
StereoMatrix stereoEyeView(StereoVec3 eye_offset);

// Off-axis perspective through the screen area for an eye at the given offset
// from the default head position. Always finite.
StereoMatrix stereoEyeProjection(const StereoDisplayModel& display, StereoScreenArea area, StereoVec3 eye_offset);

// Stereo level: the eye separation over the viewing distance, the angle in
// radians between the two eyes' lines of sight to the screen centre.
float stereoLevel(const StereoDisplayModel& display);

// Parallax in screen pixels of a point at infinity on the full display: the
// widest separation the two images ever show. Points on the screen plane
// have none.
float stereoParallax(const StereoDisplayModel& display);

// Draw buffer and colour mask for one eye (or, with eye_buffer 0, for the
// end of the frame: the whole back buffer, every channel).
struct StereoEyePlan {
    unsigned draw_buffer;
    bool mask[4];  // red, green, blue, alpha
};
constexpr unsigned kStereoBufferBack = 0x0405;       // GL_BACK
constexpr unsigned kStereoBufferBackLeft = 0x0402;   // GL_BACK_LEFT
constexpr unsigned kStereoBufferBackRight = 0x0403;  // GL_BACK_RIGHT

// Quad-buffered windows draw each eye into its own back buffer. A mono window
// has one back buffer: the left eye fills it and the right eye's drawing is
// masked out, or, for anaglyph glasses, the left eye writes red and the right
// eye green and blue. Clears follow the same mask.
StereoEyePlan stereoEyePlan(bool quad_buffered, bool anaglyph, unsigned eye_buffer);

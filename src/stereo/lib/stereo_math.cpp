// Stereo math: display model, eye offsets, off-axis projection, eye plans.
#include "stereo/lib/stereo_math.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns a display model, window size and head pose into eye matrices, and an eye choice into a
// draw buffer and colour mask. The screen stays fixed while the eyes move, so the same
// stereoEyeOffset result must feed both stereoEyeView and stereoEyeProjection, or the image no
// longer lines up with the screen. The functions keep no state.
constexpr StereoMatrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool finiteValue(float v) { return std::isfinite(v); }

}  // namespace

StereoScreenArea stereoScreenArea(const StereoDisplayModel& display, int width_px, int height_px) {
    // Sizes below 1 count as 1, which avoids a division by zero. The result is the largest area of
    // the window's shape that fits the display: on 0.5 x 0.25 m, a 100 x 100 window gets 0.25 x
    // 0.25 m and a 400 x 100 one 0.5 x 0.125 m.
    const float aspect = static_cast<float>(std::max(width_px, 1)) / static_cast<float>(std::max(height_px, 1));
    const float display_aspect = display.width_m / display.height_m;
    if (aspect >= display_aspect) return {display.width_m, display.width_m / aspect};
    return {display.height_m * aspect, display.height_m};
}

bool stereoMatrixFinite(const StereoMatrix& m) { return std::all_of(m.begin(), m.end(), finiteValue); }

StereoMatrix stereoPoseSanitize(const StereoMatrix& pose) { return stereoMatrixFinite(pose) ? pose : kIdentity; }

StereoVec3 stereoEyeOffset(const StereoMatrix& pose, float separation, int eye) {
    const StereoMatrix p = stereoPoseSanitize(pose);
    const float side = eye == kStereoEyeLeft ? -0.5f : eye == kStereoEyeRight ? 0.5f : 0.0f;
    // With a separation of 0.06 and an identity pose, the left eye lands at x = -0.03 and the
    // right at 0.03.
    const float half = side * separation;
    // Column 0 is the head's x axis, column 3 its position.
    return {p[12] + half * p[0], p[13] + half * p[1], p[14] + half * p[2]};
}

// Translation only: a head turn moves the eyes through the offset, but the view keeps facing the
// screen squarely.
StereoMatrix stereoEyeView(StereoVec3 eye_offset) {
    StereoMatrix v = kIdentity;
    v[12] = -eye_offset.x;
    v[13] = -eye_offset.y;
    v[14] = -eye_offset.z;
    return stereoMatrixFinite(v) ? v : kIdentity;
}

StereoMatrix stereoEyeProjection(const StereoDisplayModel& display, StereoScreenArea area, StereoVec3 eye_offset) {
    if (!finiteValue(eye_offset.x) || !finiteValue(eye_offset.y) || !finiteValue(eye_offset.z)) eye_offset = {0, 0, 0};
    // The screen lies viewer_distance ahead of the default head position.
    const float distance = std::max(display.viewer_distance + eye_offset.z, kStereoEyeDistanceMin);
    const float n = display.clip_near;
    const float f = display.clip_far;
    const float scale = n / distance;
    // Screen edges relative to the eye, scaled back to the near plane. For an area 0.5 m wide and
    // an eye at x = 0.03 they lie at -0.28 and 0.22 before scaling, so p[8] is -0.06 / 0.5 =
    // -0.12.
    const float left = (-0.5f * area.width_m - eye_offset.x) * scale;
    const float right = (0.5f * area.width_m - eye_offset.x) * scale;
    const float bottom = (-0.5f * area.height_m - eye_offset.y) * scale;
    const float top = (0.5f * area.height_m - eye_offset.y) * scale;

    StereoMatrix p{};
    p[0] = 2 * n / (right - left);
    p[5] = 2 * n / (top - bottom);
    p[8] = (right + left) / (right - left);
    p[9] = (top + bottom) / (top - bottom);
    p[10] = -(f + n) / (f - n);
    p[11] = -1;
    p[14] = -2 * f * n / (f - n);
    if (stereoMatrixFinite(p)) return p;
    // Only a broken display model gets here; a centred square frustum keeps GL sane.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, -0.2f, 0};
}

float stereoLevel(const StereoDisplayModel& display) { return display.eye_separation / display.viewer_distance; }

float stereoParallax(const StereoDisplayModel& display) {
    const StereoScreenArea area = stereoScreenArea(display, display.width_px, display.height_px);
    // Eye separation in pixels: 0.06 m on an area 0.5 m and 1000 pixels wide gives 120.
    return display.eye_separation * static_cast<float>(display.width_px) / area.width_m;
}

StereoEyePlan stereoEyePlan(bool quad_buffered, bool anaglyph, unsigned eye_buffer) {
    const bool left = eye_buffer == kStereoBufferBackLeft;
    const bool right = eye_buffer == kStereoBufferBackRight;
    if (!left && !right) return {kStereoBufferBack, {true, true, true, true}};
    if (quad_buffered) return {eye_buffer, {true, true, true, true}};
    if (anaglyph) {
        if (left) return {kStereoBufferBack, {true, false, false, true}};
        return {kStereoBufferBack, {false, true, true, false}};
    }
    if (left) return {kStereoBufferBack, {true, true, true, true}};
    // The right eye writes no colour here, so the left image stays.
    return {kStereoBufferBack, {false, false, false, false}};
}

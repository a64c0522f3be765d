// View volume: frustum planes from the clip matrix, sphere tests, sizes on
// screen and sphere merging.
#include "scene/view_volume.h"

#include <cmath>
#include <limits>

namespace {

// Element (row r, column c) of a column-major matrix.
float at(const float m[16], int r, int c) { return m[c * 4 + r]; }

// The diameter on screen of a sphere of eye-space radius r at eye-space depth.
float pixelsAcross(const NPviewVolume& volume, float r, float depth) {
    if (!volume.perspective) return 2.0f * r * volume.pixels_per_unit;
    // Within the sphere, or so close that perspective is no longer a scale.
    if (!(depth > 2.0f * r) || !(depth > 0.0f)) return std::numeric_limits<float>::infinity();
    return 2.0f * r * volume.pixels_per_unit / depth;
}

}  // namespace

NPviewVolume npViewVolume(const float projection[16], const float modelview[16], int viewport_height) {
    NPviewVolume volume{};
    float clip[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += at(projection, r, k) * at(modelview, k, c);
            clip[c * 4 + r] = sum;
        }
    // Row 3 plus or minus rows 0, 1 and 2: left, right, bottom, top, near, far.
    for (int p = 0; p < 6; ++p) {
        const int row = p / 2;
        const float sign = p % 2 == 0 ? 1.0f : -1.0f;
        float plane[4];
        for (int c = 0; c < 4; ++c) plane[c] = at(clip, 3, c) + sign * at(clip, row, c);
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int c = 0; c < 4; ++c) volume.planes[p][c] = length > 0.0f ? plane[c] / length : 0.0f;
    }
    for (int i = 0; i < 16; ++i) volume.view[i] = modelview[i];
    volume.view_scale = npMatrixStretch(modelview);
    volume.pixels_per_unit = std::fabs(at(projection, 1, 1)) * 0.5f * float(viewport_height);
    // An orthographic projection leaves w at 1; a perspective one makes it the depth.
    volume.perspective = at(projection, 3, 2) != 0.0f;
    return volume;
}

bool npSphereOutside(const NPviewVolume& volume, const NPsphere& sphere) {
    for (const auto& p : volume.planes)
        if (p[0] * sphere.x + p[1] * sphere.y + p[2] * sphere.z + p[3] < -sphere.r)
            return true;  // a NaN fails every comparison, so it is never outside
    return false;
}

bool npSphereInside(const NPviewVolume& volume, const NPsphere& sphere) {
    for (const auto& p : volume.planes)
        if (!(p[0] * sphere.x + p[1] * sphere.y + p[2] * sphere.z + p[3] >= sphere.r)) return false;
    return true;
}

float npFramePixels(const NPviewVolume& volume, const float frame[16], float radius) {
    return pixelsAcross(volume, radius * npMatrixStretch(frame), -frame[14]);
}

float npSpherePixels(const NPviewVolume& volume, const NPsphere& sphere) {
    // The view's stretch is the volume's, so only the centre's depth is new.
    const float* v = volume.view;
    const float z = v[2] * sphere.x + v[6] * sphere.y + v[10] * sphere.z + v[14];
    return pixelsAcross(volume, sphere.r * volume.view_scale, -z);
}

float npMatrixStretch(const float m[16]) {
    float most = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float length = std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
        most = length > most ? length : most;
    }
    return most;
}

NPsphere npSphereUnder(const float m[16], float x, float y, float z, float radius) {
    NPsphere s;
    s.x = m[0] * x + m[4] * y + m[8] * z + m[12];
    s.y = m[1] * x + m[5] * y + m[9] * z + m[13];
    s.z = m[2] * x + m[6] * y + m[10] * z + m[14];
    s.r = radius * npMatrixStretch(m);
    return s;
}

NPsphere npSphereMerge(const NPsphere& a, const NPsphere& b) {
    if (a.r < 0.0f) return b;
    if (b.r < 0.0f) return a;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d + b.r <= a.r) return a;
    if (d + a.r <= b.r) return b;
    const float r = 0.5f * (d + a.r + b.r);
    const float t = (r - a.r) / d;  // d > 0 here: equal centres were caught above
    return {a.x + dx * t, a.y + dy * t, a.z + dz * t, r};
}

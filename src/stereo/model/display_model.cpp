// Display model: the setting's parser and the comfortable separation.
#include "stereo/model/display_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Reads the display setting and works out how far apart the eyes may be for it. The comfort
// separation is the base: the scale maximum is the eyes' separation divided by it, the key's steps
// are capped by that maximum, and npStereoSeparation multiplies it by the clamped scale before
// correcting for the image's size. The functions keep no state, but the calculations need a model
// with sizes above 0, as the parser enforces.
constexpr float kNPsizeMax = 100.0f;
constexpr float kNPeyeSeparationMax = 0.2f;
constexpr int kNPscreenWidthDefault = 1920;
constexpr float kNPdegreesPerRadian = 57.29578f;

// The separation key's steps; the last one reached is the scale maximum.
constexpr float kNPscaleSteps[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f};

bool sizeValid(float v) { return std::isfinite(v) && v > 0.0f && v <= kNPsizeMax; }

}  // namespace

bool npDisplayModelParse(const char* text, NPdisplayModel* out, char* why, int why_size) {
    float v[4] = {};
    const char* at = text ? text : "";
    const char* end = at + std::strlen(at);
    int count = 0;
    while (true) {
        while (at < end && *at == ' ') ++at;
        if (at == end) break;
        float value = 0.0f;
        const auto [next, error] = std::from_chars(at, end, value);
        // The character after a number must be a space or the end, so "0.5,0.3" fails at the
        // comma; count == 4 stops a fifth number before it could be stored past v.
        if (error != std::errc() || (next < end && *next != ' ') || count == 4) {
            std::snprintf(why, why_size, "expected four numbers in metres");
            return false;
        }
        v[count++] = value;
        at = next;
    }
    if (count != 4) {
        std::snprintf(why, why_size, "expected four numbers in metres");
        return false;
    }
    if (!sizeValid(v[0]) || !sizeValid(v[1]) || !sizeValid(v[2])) {
        std::snprintf(why, why_size, "screen size and viewer distance must be above 0 and at most 100 m");
        return false;
    }
    if (!std::isfinite(v[3]) || v[3] < 0.0f || v[3] > kNPeyeSeparationMax) {
        std::snprintf(why, why_size, "eye separation must be 0 to 0.2 m");
        return false;
    }
    *out = {v[0], v[1], v[2], v[3]};
    return true;
}

float npStereoComfortSeparation(const NPdisplayModel& display) {
    // For the desktop model this is 0.6 * tan(1 degree), about 0.0105 m. With eyes closer together
    // than that, the eye separation wins and the scale maximum becomes 1.
    const float comfort = display.viewer_distance_m * std::tan(kNPcomfortAngleDeg / kNPdegreesPerRadian);
    return std::min(comfort, display.eye_separation_m);
}

float npStereoScaleMax(const NPdisplayModel& display) {
    const float comfort = npStereoComfortSeparation(display);
    // About 0.065 / 0.0105 = 6.2 for the desktop model; a separation of 0 gives 0 instead of
    // dividing by zero.
    return comfort > 0.0f ? display.eye_separation_m / comfort : 0.0f;
}

float npStereoScaleStep(const NPdisplayModel& display, float scale, int direction) {
    const float top = npStereoScaleMax(display);
    constexpr float kSame = 1e-4f;  // a scale within this of a step counts as on it
    if (direction > 0) {
        // With a maximum of 6.2, stepping up from 6 finds 8 and returns 6.2; the next step down
        // finds 6 again.
        for (float step : kNPscaleSteps)
            if (step > scale + kSame) return std::min(step, top);
        return top;
    }
    for (auto it = std::rbegin(kNPscaleSteps); it != std::rend(kNPscaleSteps); ++it)
        if (*it < scale - kSame) return std::min(*it, top);
    return 0.0f;
}

NPstereoSeparation npStereoSeparation(const NPdisplayModel& display, int screen_w, int image_w, int image_h,
                                      float scale) {
    const float screen_px = static_cast<float>(screen_w > 0 ? screen_w : kNPscreenWidthDefault);
    const float metres_per_px = display.width_m / screen_px;
    const float iw = static_cast<float>(std::max(image_w, 1));
    const float ih = static_cast<float>(std::max(image_h, 1));
    // The image's share of the display: the frustums fill the display's width
    // or its height, whichever the image's aspect reaches first.
    const float share = std::max(iw * metres_per_px / display.width_m, ih * metres_per_px / display.height_m);
    const float on_screen = std::clamp(scale, 0.0f, npStereoScaleMax(display)) * npStereoComfortSeparation(display);
    // A 960 x 540 image on the 1920-pixel desktop model has shares 0.5 and 0.504, so at scale 1
    // the frustums get about 0.0105 / 0.504 = 0.0208 m, while the screen keeps 0.0105 m, or about
    // 38.7 pixels.
    return {on_screen / share, on_screen, on_screen / metres_per_px};
}

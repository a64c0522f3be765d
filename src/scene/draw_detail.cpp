// Drawing detail: the settings that choose it and the key that toggles it.
#include "scene/draw_detail.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/state.h"

namespace {

constexpr float kNPdetailPixelsMax = 1000.0f;

}  // namespace

NPdrawDetail npDrawDetailFromSettings(const char* detail, const char* detail_pixels) {
    NPdrawDetail settings{1, 1, kNPdetailPixelsDefault, kNPpointPixels, 0.0f, 0.0f};
    if (detail != nullptr && *detail != '\0') {
        if (std::strcmp(detail, "off") == 0)
            settings.detail = 0;
        else if (std::strcmp(detail, "on") != 0)
            std::printf("QUOR_DETAIL=%s is neither on nor off, using on\n", detail);
    }
    if (detail_pixels != nullptr && *detail_pixels != '\0') {
        char* end = nullptr;
        const float pixels = std::strtof(detail_pixels, &end);
        // The cheaper form must start above the point size, or it is never used.
        if (*end != '\0' || !std::isfinite(pixels) || pixels < kNPpointPixels || pixels > kNPdetailPixelsMax)
            std::printf("QUOR_DETAIL_PIXELS=%s is not a size from %g to %g pixels, using %g\n", detail_pixels,
                        double(kNPpointPixels), double(kNPdetailPixelsMax), double(kNPdetailPixelsDefault));
        else
            settings.detail_pixels = pixels;
    }
    settings.tiny_pixels = std::fmin(kNPtinyPixels, settings.detail_pixels);
    settings.middle_pixels = kNPmiddleBand * settings.detail_pixels;
    return settings;
}

NPdrawDetail npDrawDetailFromEnvironment() {
    return npDrawDetailFromSettings(std::getenv("QUOR_DETAIL"), std::getenv("QUOR_DETAIL_PIXELS"));
}

void npDrawDetailToggle(NPstate* state) {
    state->draw_detail.detail = !state->draw_detail.detail;
    const char* text = state->draw_detail.detail ? "detail: on" : "detail: off";
    std::printf("%s\n", text);
    npStatusPost(state, "%s", text);
}

NPdetailForm npDetailForm(const NPdrawDetail& settings, float pixels) {
    // A size that is not a number fails every test and is drawn in full.
    if (!settings.detail) return kNPformFull;
    if (!(pixels < settings.detail_pixels)) return pixels < settings.middle_pixels ? kNPformMiddle : kNPformFull;
    if (pixels < settings.point_pixels) return kNPformPoint;
    return pixels < settings.tiny_pixels ? kNPformTiny : kNPformCheap;
}

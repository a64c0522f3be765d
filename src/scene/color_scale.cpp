// Colour scales: viridis sampled at eleven stops and interpolated linearly
// in sRGB (close enough to the full table at the sizes drawn), and the ten
// Tableau colours for categories, which stay apart on black and on white.
#include "scene/color_scale.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<NPrgb8, 11> kViridis = {{
    {68, 1, 84},
    {72, 36, 117},
    {65, 68, 135},
    {53, 95, 141},
    {42, 120, 142},
    {33, 145, 140},
    {34, 168, 132},
    {68, 191, 112},
    {122, 209, 81},
    {189, 223, 38},
    {253, 231, 37},
}};

constexpr std::array<NPrgb8, 10> kCategories = {{
    {78, 121, 167},
    {242, 142, 43},
    {225, 87, 89},
    {118, 183, 178},
    {89, 161, 79},
    {237, 201, 72},
    {176, 122, 161},
    {255, 157, 167},
    {156, 117, 95},
    {186, 176, 172},
}};

constexpr NPrgb8 kMissing = {128, 128, 128};

uint8_t mix(uint8_t a, uint8_t b, double f) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); }

}  // namespace

NPrgb8 npColorScaleSequential(double t) {
    if (std::isnan(t)) return kMissing;
    if (t <= 0.0) return kViridis.front();
    if (t >= 1.0) return kViridis.back();
    const double position = t * (kViridis.size() - 1);
    const auto low = static_cast<size_t>(position);
    const double f = position - low;
    const NPrgb8& a = kViridis[low];
    const NPrgb8& b = kViridis[low + 1];
    return {mix(a.r, b.r, f), mix(a.g, b.g, f), mix(a.b, b.b, f)};
}

NPrgb8 npColorScaleCategory(int i) {
    const int count = npColorScaleCategoryCount();
    return kCategories[static_cast<size_t>(((i % count) + count) % count)];
}

int npColorScaleCategoryCount() { return static_cast<int>(kCategories.size()); }

NPrgb8 npColorScaleMissing() { return kMissing; }

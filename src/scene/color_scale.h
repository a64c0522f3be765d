// Colour scales for mapped values: a perceptual sequential map for numbers,
// a palette of distinct colours for categories and one neutral grey for
// missing values. Shared by the data import, which colours nodes, and the
// legend, which draws the same colours.
#pragma once

#include <cstdint>

struct NPrgb8 {
    uint8_t r, g, b;
};

// The sequential map (viridis) at t in [0, 1]; t outside is clamped and a
// NaN gives the missing colour.
NPrgb8 npColorScaleSequential(double t);

// The category colour for index i (0 first); the palette repeats after
// npColorScaleCategoryCount() colours.
NPrgb8 npColorScaleCategory(int i);
int npColorScaleCategoryCount();

// The colour of a missing value.
NPrgb8 npColorScaleMissing();

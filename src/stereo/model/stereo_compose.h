// Stereo composition of pictures: two eye images in, the frame a mode shows
// out, pixel for pixel as the window composes it (anaglyph, rows), or with
// each eye squeezed into its half by averaging (side-by-side half width,
// top-bottom). For screenshots and rendering without a window; display-free.
#pragma once

#include <cstdint>
#include <vector>

#include "stereo/model/stereo_mode.h"

// 8-bit RGB, rows from the top.
struct NPrgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// The size each eye image must have for a frame of width x height in this
// mode: the half for side-by-side (full width), otherwise the whole frame
// (the half-width and top-bottom modes squeeze it). For side-by-side full
// width the right eye's half is one pixel wider when the width is odd.
void npStereoEyeImageSize(NPstereoMode mode, int width, int height, int eye, int* eye_width, int* eye_height);

// Half-colour anaglyph: the left eye's luminance, with these weights (sum 1),
// goes to red; green and blue come from the right eye.
constexpr int kNPlumaRed = 77, kNPlumaGreen = 150, kNPlumaBlue = 29;  // over 256

// The frame of a width x height window in `mode` from the eye images (mono
// and the left eye take the left image, the right eye the right one; for
// mono pass the centre eye's image as the left). Rows follow the window at
// the top of the screen: the left eye on the even rows from the top. False,
// with the frame untouched, when an eye image has the wrong size.
bool npStereoCompose(NPstereoMode mode, const NPrgbImage& left, const NPrgbImage& right, int width, int height,
                     NPrgbImage* frame);

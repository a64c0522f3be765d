// Image dimensions read from a file's header before any decoding, so the
// texture loader can refuse images that the bundled decoder cannot take
// safely (too large, or with a frame layout it mishandles).
#pragma once

#include <cstdio>

struct NPimageSize {
    int width;
    int height;
    int channels;  // samples per pixel once decoded
};

// Reads the dimensions of a JPEG (its frame header), PNG (IHDR) or BMP file
// from the start of `file`, then rewinds it. False, with `size` unspecified,
// for any other format, a damaged header or a JPEG frame the decoder could
// overrun on (sampling factors that do not divide the largest, more than
// four components, a precision other than 8 bits).
bool npImageSizeRead(FILE* file, NPimageSize* size);

// Frame capture: reads back what a frame drew into a picture (top row
// first), from a named buffer of the current framebuffer.
#pragma once

#include "io/picture.h"

// Reads width x height pixels from (0, 0) of `buffer` (GL_BACK,
// GL_BACK_LEFT, GL_COLOR_ATTACHMENT0, ...). False, with the picture empty,
// when the size is not positive or memory for it cannot be had.
bool npFrameRead(unsigned buffer, int width, int height, NPpicture* picture);

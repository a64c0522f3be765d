// Texture library: the numbered JPEG maps of the folder "quormaps" turned into
// OpenGL textures of the current context.
#pragma once

#include <cstdint>

#include "scene/state.h"

constexpr int kNPtextureMax = 256;
// Decoded bytes all images of one search may take together; an image that
// would pass it is skipped, so a folder of huge maps cannot exhaust memory.
constexpr int64_t kNPtextureBudgetBytes = int64_t{256} << 20;

// Searches quormaps/map00001.jpg to map00256.jpg (relative to the working
// directory) and creates a texture from each image it can decode, setting
// texture_last to the last name created. Images larger than the GL maximum
// texture size on a side, or past `budget` decoded bytes for the whole
// search, are skipped with one line each.
void npTexturesLoad(NPstate* state, int64_t budget = kNPtextureBudgetBytes);

// The texture of the scene key's ground image (the earth under a lat/lon
// map frame) in the current GL context, decoded on first use with the same
// checks and options as the numbered maps. 0 when the scene has no ground
// image or it cannot be loaded; then one line says so, once per image.
unsigned int npTextureGround(NPstate* state);

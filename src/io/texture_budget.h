// Texture memory budget: what turning one image into a mipmapped texture
// really takes, computed from its header alone, so an image that would pass
// the budget is refused before any of it is decoded.
#pragma once

#include <cstdint>

// The bytes one image costs while it is made into a texture (the decoded
// pixels, the uploader's working copy at a power-of-two size, the compressed
// level and the next mipmap level) and the bytes its finished mipmap chain
// keeps in the GL afterwards: half a byte a texel for a DXT1 image (one, three
// channels), one for DXT5 (two, four), four when the driver offers no DXT.
struct NPtextureCost {
    int64_t peak;  // while it is made, the kept chain included
    int64_t kept;  // afterwards
};

NPtextureCost npTextureCost(int width, int height, int channels, bool dxt);

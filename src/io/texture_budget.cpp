// Texture memory budget: the cost model of the uploader's steps (decode, copy,
// resize to a power of two, compress, mipmaps) as plain arithmetic.
#include "io/texture_budget.h"

namespace {

int64_t powerOfTwoAtLeast(int64_t value) {
    int64_t power = 1;
    while (power < value) power *= 2;
    return power;
}

}  // namespace

NPtextureCost npTextureCost(int width, int height, int channels, bool dxt) {
    const int64_t decoded = int64_t{width} * height * channels;
    // Mipmaps need power-of-two sides: the uploader resizes a copy.
    const int64_t texels = powerOfTwoAtLeast(width) * powerOfTwoAtLeast(height);
    const int64_t copy = texels * channels;
    const bool resized = texels != int64_t{width} * height;
    // Bytes a texel of the top level takes in the GL, in eighths.
    const int64_t eighths = !dxt ? 32 : channels % 2 == 1 ? 4 : 8;
    const int64_t level = texels * eighths / 8;
    const int64_t chain = level + level / 3;  // every smaller level adds a quarter of the one above
    const int64_t working = decoded + copy + (resized ? decoded : 0) + (dxt ? level : 0) + copy / 4;
    return {working + chain, chain};
}

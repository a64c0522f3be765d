// Stereo composition of pictures: the per-mode pixel rules.
#include "stereo/model/stereo_compose.h"

#include <algorithm>

namespace {

// Builds one frame from two eye images according to the mode. npStereoCompose first checks the
// images it needs against the sizes from npStereoEyeImageSize, then fills a separate frame by
// mixing channels, picking rows, placing halves or copying one eye, and hands it over at the end.
// The size check must come first, because pixel access here is plain index arithmetic with no
// bounds test.
const uint8_t* pixelAt(const NPrgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
}

uint8_t* pixelAt(NPrgbImage& image, int x, int y) { return &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3]; }

// The byte count is checked as well as the dimensions, since a buffer shorter than its stated size
// would be read past its end.
bool sized(const NPrgbImage& image, int width, int height) {
    return image.width == width && image.height == height &&
           image.rgb.size() == static_cast<size_t>(width) * height * 3;
}

// Copies `source` into the frame rectangle (x0, y0, w, h), squeezed to fit by
// averaging the source pixels that fall on each frame pixel.
void place(const NPrgbImage& source, NPrgbImage* frame, int x0, int y0, int w, int h) {
    // Equal sizes need no averaging, so rows are copied unchanged; full-width side-by-side takes
    // this path for both eyes.
    if (source.width == w && source.height == h) {
        for (int y = 0; y < h; ++y)
            std::copy_n(pixelAt(source, 0, y), static_cast<size_t>(w) * 3, pixelAt(*frame, x0, y0 + y));
        return;
    }
    // The source columns of each frame column, worked out once, and 65536
    // over each count of averaged pixels, so no pixel needs a division.
    std::vector<int> first(w), last(w);
    // Each span ends where the next begins, so shrinking skips no column and counts none twice: 5
    // source columns onto 2 give 0 to 1 and 2 to 4. The max keeps at least one column in a span.
    for (int x = 0; x < w; ++x) {
        first[x] = x * source.width / w;
        last[x] = std::max(first[x] + 1, (x + 1) * source.width / w);
    }
    const int most = (source.width / w + 2) * (source.height / h + 2);
    std::vector<uint32_t> reciprocal(most + 1, 0);
    // Adding n / 2 rounds to the nearest: for n = 3 the entry is 65537 / 3 = 21845.
    for (int n = 1; n <= most; ++n) reciprocal[n] = (65536u + n / 2) / n;
    for (int y = 0; y < h; ++y) {
        const int sy0 = y * source.height / h;
        const int sy1 = std::max(sy0 + 1, (y + 1) * source.height / h);
        uint8_t* out = pixelAt(*frame, x0, y0 + y);
        for (int x = 0; x < w; ++x, out += 3) {
            int sum[3] = {0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                const uint8_t* in = pixelAt(source, first[x], sy);
                for (int sx = first[x]; sx < last[x]; ++sx, in += 3) {
                    sum[0] += in[0];
                    sum[1] += in[1];
                    sum[2] += in[2];
                }
            }
            const uint32_t r = reciprocal[(sy1 - sy0) * (last[x] - first[x])];
            // Adding 32768, half of 65536, rounds the average. Three samples of 255 sum to 765;
            // 765 * 21845 + 32768, shifted down by 16, gives 255 again, so white stays white.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sum[c] * r + 32768u) >> 16);
        }
    }
}

}  // namespace

void npStereoEyeImageSize(NPstereoMode mode, int width, int height, int eye, int* eye_width, int* eye_height) {
    *eye_width = width;
    *eye_height = height;
    if (mode == kNPstereoSideBySide) *eye_width = eye == kNPeyeRight ? width - width / 2 : width / 2;
}

bool npStereoCompose(NPstereoMode mode, const NPrgbImage& left, const NPrgbImage& right, int width, int height,
                     NPrgbImage* frame) {
    if (width < 1 || height < 1) return false;
    int lw, lh, rw, rh;
    npStereoEyeImageSize(mode, width, height, kNPeyeLeft, &lw, &lh);
    npStereoEyeImageSize(mode, width, height, kNPeyeRight, &rw, &rh);
    const bool needs_left = mode != kNPstereoRightEye;
    const bool needs_right = mode != kNPstereoMono && mode != kNPstereoLeftEye;
    // An image the mode does not use is not checked, so mono and the left eye accept an empty
    // right image.
    if ((needs_left && !sized(left, lw, lh)) || (needs_right && !sized(right, rw, rh))) return false;

    // Composing into a local image leaves the frame untouched on failure and lets the frame be the
    // same object as an input.
    NPrgbImage out;
    out.width = width;
    out.height = height;
    out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    switch (mode) {
        case kNPstereoAnaglyph:
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t* l = pixelAt(left, x, y);
                    const uint8_t* r = pixelAt(right, x, y);
                    uint8_t* o = pixelAt(out, x, y);
                    // The weights sum to 256, so the shift divides by their total: white stays
                    // 255, and pure red (255, 0, 0) gives 77 * 255 / 256 = 76.
                    o[0] = static_cast<uint8_t>((kNPlumaRed * l[0] + kNPlumaGreen * l[1] + kNPlumaBlue * l[2]) >> 8);
                    o[1] = r[1];
                    o[2] = r[2];
                }
            break;
        case kNPstereoRows:
            for (int y = 0; y < height; ++y) {
                // Rows keep their place, so half of each eye's rows is dropped rather than
                // squeezed together.
                const NPrgbImage& eye = y % 2 == 0 ? left : right;
                std::copy_n(pixelAt(eye, 0, y), static_cast<size_t>(width) * 3, pixelAt(out, 0, y));
            }
            break;
        case kNPstereoSideBySide:
        case kNPstereoSideBySideHalf:
            // The right half takes the remainder, so both halves together cover an odd width: 1921
            // splits into 960 and 961.
            place(left, &out, 0, 0, width / 2, height);
            place(right, &out, width / 2, 0, width - width / 2, height);
            break;
        case kNPstereoTopBottom:
            // With an odd height the top, left-eye half gets the extra row, the same split as
            // top_half in npStereoFramePlan.
            place(left, &out, 0, 0, width, height - height / 2);
            place(right, &out, 0, height - height / 2, width, height / 2);
            break;
        case kNPstereoRightEye: out.rgb = right.rgb; break;
        default:  // mono, quad buffer (its left buffer), left eye
            out.rgb = left.rgb;
            break;
    }
    *frame = std::move(out);
    return true;
}

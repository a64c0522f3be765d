// Stereo modes: names, the key's cycle and the frame plan of each mode.
#include "stereo/model/stereo_mode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Holds the rules of the stereo modes: their texts, their cycling order and how a window is drawn
// in each. One table serves the key, the name and the parser. npStereoFramePlan turns a mode and a
// window into one or two eye passes with viewport, buffer and colour mask, and npStereoPickView
// reads such a plan back to tell which eye's picture lies under a point. Nothing is stored between
// calls, so a plan must be made again when the mode, the window's size or its screen row changes.
struct NPstereoModeRow {
    NPstereoMode mode;
    const char* key;
    const char* name;
};

// In the order the mode key cycles through them.
constexpr NPstereoModeRow kNPstereoModes[] = {
    {kNPstereoMono, "mono", "mono"},
    {kNPstereoQuadBuffer, "quad-buffer", "quad buffer"},
    {kNPstereoAnaglyph, "anaglyph", "anaglyph red/cyan (half colour)"},
    {kNPstereoRows, "rows", "row-interlaced"},
    {kNPstereoSideBySide, "side-by-side", "side-by-side (full width)"},
    {kNPstereoSideBySideHalf, "side-by-side-half", "side-by-side (half width)"},
    {kNPstereoTopBottom, "top-bottom", "top-bottom"},
    {kNPstereoLeftEye, "left", "left eye only"},
    {kNPstereoRightEye, "right", "right eye only"},
};
// The lookups below index the table by mode value, so the rows must also stand in the order of
// those values; this check catches a wrong count, not a wrong order.
static_assert(std::size(kNPstereoModes) == kNPstereoModeCount);

constexpr bool kAll[3] = {true, true, true};

NPstereoPass pass(int eye, NPstereoRect viewport, int buffer, const bool (&mask)[3]) {
    return {eye, viewport, buffer, {mask[0], mask[1], mask[2]}};
}

}  // namespace

const char* npStereoModeKey(NPstereoMode mode) {
    // The range test guards the index against a value cast from a bad integer.
    return mode >= 0 && mode < kNPstereoModeCount ? kNPstereoModes[mode].key : "?";
}

const char* npStereoModeName(NPstereoMode mode) {
    return mode >= 0 && mode < kNPstereoModeCount ? kNPstereoModes[mode].name : "?";
}

bool npStereoModeParse(const char* text, NPstereoMode* out) {
    if (!text) return false;
    for (const NPstereoModeRow& row : kNPstereoModes) {
        // The match is exact and case-sensitive, and against the key, not the display name:
        // "quad-buffer" matches, "quad buffer" does not.
        if (std::strcmp(text, row.key) != 0) continue;
        *out = row.mode;
        return true;
    }
    return false;
}

NPstereoMode npStereoModeNext(NPstereoMode from, int direction, bool quad_offered, bool* skipped) {
    *skipped = false;
    // Going back adds count - 1 instead of subtracting 1, so the remainder never sees a negative
    // number: with nine modes, 0 steps back to (0 + 8) % 9 = 8.
    const int step = direction < 0 ? kNPstereoModeCount - 1 : 1;
    int next = (from + step) % kNPstereoModeCount;
    // One more step the same way is enough, as quad buffer is the one mode that can be refused;
    // skipped lets the caller know it was passed over.
    if (next == kNPstereoQuadBuffer && !quad_offered) {
        *skipped = true;
        next = (next + step) % kNPstereoModeCount;
    }
    return static_cast<NPstereoMode>(next);
}

// screen_y is the screen row of the window's top and may be negative. With screen_y 10 and h 5,
// window row 0 lies on screen row 14, so the left parity is 0; with -4 and 4 it lies on row -1,
// and the added 2 turns the remainder -1 into parity 1.
NPstereoFramePlan npStereoFramePlan(NPstereoMode mode, int width, int height, int screen_y) {
    // An empty window counts as one pixel, so the whole viewport and the image size never reach 0.
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    const NPstereoRect whole{0, 0, w, h};
    // Halves of an odd size give the extra pixel to the right and the top eye.
    const NPstereoRect left_half{0, 0, w / 2, h};
    const NPstereoRect right_half{w / 2, 0, w - w / 2, h};
    // Viewport y counts up from the bottom, so the top half starts at h / 2: for h = 5 it covers
    // rows 2 to 4 and the bottom half rows 0 and 1.
    const NPstereoRect top_half{0, h / 2, w, h - h / 2};
    const NPstereoRect bottom_half{0, 0, w, h / 2};

    NPstereoFramePlan plan{};
    plan.pass_count = 2;
    plan.image_width = w;
    plan.image_height = h;
    // Window row y lies on screen row screen_y + (h - 1 - y); the left eye
    // takes the screen's even rows.
    plan.left_row_parity = ((screen_y + h - 1) % 2 + 2) % 2;
    switch (mode) {
        case kNPstereoQuadBuffer:
            plan.passes[0] = pass(kNPeyeLeft, whole, kNPbufferBackLeft, kAll);
            plan.passes[1] = pass(kNPeyeRight, whole, kNPbufferBackRight, kAll);
            break;
        case kNPstereoAnaglyph:
            plan.passes[0] = pass(kNPeyeLeft, whole, kNPbufferBack, kAll);
            // Red is masked off here so the right eye cannot overwrite the left eye's red. The
            // left pass draws all channels because its luminance, not its red alone, is wanted.
            plan.passes[1] = pass(kNPeyeRight, whole, kNPbufferBack, {false, true, true});
            plan.overlay = kNPoverlayLuminance;
            break;
        case kNPstereoRows:
            plan.passes[0] = pass(kNPeyeLeft, whole, kNPbufferBack, kAll);
            plan.passes[1] = pass(kNPeyeRight, whole, kNPbufferBack, kAll);
            plan.overlay = kNPoverlayRows;
            break;
        case kNPstereoSideBySide:
        case kNPstereoSideBySideHalf:
            plan.passes[0] = pass(kNPeyeLeft, left_half, kNPbufferBack, kAll);
            plan.passes[1] = pass(kNPeyeRight, right_half, kNPbufferBack, kAll);
            // The half-width mode keeps the whole window as its image size, which is what squeezes
            // its picture. Here the left half sets the size for both eyes: a width of 1921 gives
            // 960, and the max keeps a one-pixel window from giving 0.
            if (mode == kNPstereoSideBySide) plan.image_width = std::max(left_half.width, 1);
            break;
        case kNPstereoTopBottom:
            plan.passes[0] = pass(kNPeyeLeft, top_half, kNPbufferBack, kAll);
            plan.passes[1] = pass(kNPeyeRight, bottom_half, kNPbufferBack, kAll);
            break;
        case kNPstereoLeftEye:
        case kNPstereoRightEye:
        case kNPstereoMono:
        default:
            // One eye pass: a mono frame never draws the other eye.
            plan.pass_count = 1;
            // A mode value outside the known ones ends here too and is drawn as mono from the
            // centre eye.
            plan.passes[0] = pass(mode == kNPstereoLeftEye    ? kNPeyeLeft
                                  : mode == kNPstereoRightEye ? kNPeyeRight
                                                              : kNPeyeCentre,
                                  whole, kNPbufferBack, kAll);
            break;
    }
    return plan;
}

// The point must be in the plan's viewport coordinates, with y up from the bottom. On false, *out
// is left as it was.
bool npStereoPickView(const NPstereoFramePlan& plan, int x, int y, NPstereoPickView* out) {
    const NPstereoPass& first = plan.passes[0];
    if (plan.pass_count == 1) {
        if (!first.viewport.contains(x, y)) return false;
        *out = {first.eye, first.viewport};
        return true;
    }
    const NPstereoPass& second = plan.passes[1];
    const NPstereoRect& a = first.viewport;
    const NPstereoRect& b = second.viewport;
    // Equal viewports mean both eyes cover the same pixels, as in quad buffer, anaglyph and rows,
    // so a point belongs to neither eye and the centre view is used.
    const bool overlaid = a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    if (overlaid) {
        if (!a.contains(x, y)) return false;
        *out = {kNPeyeCentre, a};
        return true;
    }
    // In a side-by-side window of 800 x 600, x = 500 misses the left half and gives the right eye
    // with the viewport starting at 400, so the caller can work relative to that half.
    for (const NPstereoPass* p : {&first, &second}) {
        if (!p->viewport.contains(x, y)) continue;
        *out = {p->eye, p->viewport};
        return true;
    }
    return false;
}

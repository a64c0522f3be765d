// Channel-driven attributes: a node bound to channels takes its position,
// size and colour from the channel store at the playback position, each
// frame, just before its motion step.
#include "anim/channel_apply.h"

#include "io/channel_file.h"
#include "scene/change_marks.h"
#include "scene/palette.h"

namespace {

// The sample as a colour fraction: cut toward zero and held to 0..255 before
// any conversion, so a huge or NaN sample cannot overflow the integer cast.
float colorFraction(float sample) {
    int level = 0;
    if (sample >= 255.0f)
        level = 255;
    else if (sample > 0.0f)
        level = static_cast<int>(sample);
    return static_cast<float>(level) / 255.0f;
}

uint8_t blend(uint8_t from, uint8_t toward, float fraction) {
    return static_cast<uint8_t>(toward * fraction + from * (1.0f - fraction));
}

// Channel c + k; a number already past the store stays as it is, so a huge
// number from a table cannot overflow into a valid one.
int channelNext(int c, int k) { return c >= kNPchannelMax ? c : c + k; }

}  // namespace

// Channel numbers come from node tables unchecked; npChannelValue reads any
// number outside the store as an empty channel (0), like the unfilled ones.
void npChannelApply(NPstate* state, NPnode* node) {
    if (npChannelStep(state, node)) npNodeMarkChanged(state, node);
}

bool npChannelStep(const NPstate* state, NPnode* node) {
    if (node->freeze) return false;
    const NPintXYZ& channel = node->channel;
    if (channel.x == 0 && channel.y == 0 && channel.z == 0) return false;
    const int s = state->channel_sample;

    // Compared as written, so a sample equal to the value it replaces marks
    // nothing.
    bool moved = false;
    if (channel.x != 0) {
        const NPfloatXYZ t = {npChannelValue(state, channel.x, s), npChannelValue(state, channelNext(channel.x, 1), s),
                              npChannelValue(state, channelNext(channel.x, 2), s)};
        moved = npBitsDiffer(node->translate, t);
        node->translate = t;
    }
    if (channel.y != 0) {
        const float size = npChannelValue(state, channel.y, s);
        const NPfloatXYZ scale = {size, size, size};
        moved = moved || npBitsDiffer(node->scale, scale);
        node->scale = scale;
    }
    if (channel.z != 0) {
        npPaletteLookup(&node->color_index, &node->color);
        const float f = colorFraction(npChannelValue(state, channel.z, s));
        // Each component moves toward the next one, all from the palette values.
        const NPubyteRGBA base = node->color;
        node->color.r = blend(base.r, base.g, f);
        node->color.g = blend(base.g, base.b, f);
        node->color.b = blend(base.b, base.r, f);
    }
    return moved;
}

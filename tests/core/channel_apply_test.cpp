// Channel playback into nodes: position from three consecutive channels,
// uniform scale, the colour blend, freezing, and channel numbers from a table
// that reach past the store.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "anim/channel_apply.h"
#include "core/scene_fixture.h"
#include "scene/commands.h"
#include "scene/palette.h"

namespace {

// Gives each test a store that counts as loaded, with 100 samples and playback standing at sample
// 7. Channels that a test does not fill read as 0.
class NPchannelTest : public NPsceneTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines after it write into state.
        NPsceneTest::SetUp();
        state->channel_sample_count = 100;
        state->channel_sample = kSample;
    }
    // The store is one flat array with a channel's samples side by side, so channel 28 at sample 7
    // is element 28 * kNPchannelSampleMax + 7. Only the current sample is written, so a read at
    // another sample would miss the value.
    void sampleSet(int channel, float value) { state->channel_store[channel * kNPchannelSampleMax + kSample] = value; }
    static constexpr int kSample = 7;
};

// Without samples the channel still writes 0 over the old position {7, 8, 9}, and the rate is
// added afterwards. The second frame gives 1 again, not 2, because the position is reset each
// time.
TEST_F(NPchannelTest, NoFileLoadedHoldsThePositionAtZeroPlusItsRate) {
    state->channel_sample_count = 0;
    state->channel_sample = 0;
    NPnode* node = pin();
    node->channel.x = 5;
    node->translate = {7, 8, 9};
    node->translate_rate = {1, 0, 0};
    frames(1);
    EXPECT_FLOAT_EQ(node->translate.x, 1);
    EXPECT_FLOAT_EQ(node->translate.y, 0);
    EXPECT_FLOAT_EQ(node->translate.z, 0);
    frames(1);
    EXPECT_FLOAT_EQ(node->translate.x, 1);  // overwritten again before the rate adds
}

TEST_F(NPchannelTest, PositionReadsThreeConsecutiveChannelsScaleOne) {
    sampleSet(28, 2.5f);
    sampleSet(29, -4);
    sampleSet(30, 6);  // never filled by a file, but in the store
    sampleSet(3, 0.75f);
    NPnode* node = pin();
    // channel.x names the first of three position channels, here 28, 29 and 30; channel.y names
    // the one channel that drives all three scale axes.
    node->channel = {28, 3, 0};
    // A second node on the same channel shows that reading a sample does not use it up or move
    // playback on.
    NPnode* twin = pin();
    twin->channel = {28, 0, 0};
    frames(1);
    EXPECT_FLOAT_EQ(node->translate.x, 2.5f);
    EXPECT_FLOAT_EQ(node->translate.y, -4);
    EXPECT_FLOAT_EQ(node->translate.z, 6);
    EXPECT_FLOAT_EQ(node->scale.x, 0.75f);
    EXPECT_FLOAT_EQ(node->scale.y, 0.75f);
    EXPECT_FLOAT_EQ(node->scale.z, 0.75f);
    EXPECT_FLOAT_EQ(twin->translate.y, -4);  // the same channel, the same frame, the same value
}

// At 0 the node has its palette colour and at 255 each component has become the next one. Samples
// are cut to whole numbers, so 0.9 acts as 0. The huge and NaN rows matter because converting such
// a float to an integer is undefined in C++, so they have to be caught before the conversion.
TEST_F(NPchannelTest, ColourBlendsTowardTheNextComponent) {
    struct Case {
        const char* name;
        float sample;
        int shift;  // 0: the palette colour; 1: r takes g, g takes b, b takes r
    } const cases[] = {
        {"255.9 cuts to 255", 255.9f, 1},
        {"300 counts as 255", 300, 1},
        {"-3 counts as 0", -3, 0},
        {"0.9 cuts to 0", 0.9f, 0},
        {"a huge sample counts as 255", 1e30f, 1},
        {"NaN counts as 0", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sampleSet(9, c.sample);
        NPnode* node = pin();
        node->channel.z = 9;
        node->color_index = 5;
        // The first three values are there to be overwritten; the alpha of 77 has to survive, as
        // the blend covers only red, green and blue.
        node->color = {1, 2, 3, 77};
        NPubyteRGBA palette{0, 0, 0, 0};
        int index = 5;
        npPaletteLookup(&index, &palette);
        frames(1);
        // Row 0 is the palette colour itself and row 1 the same colour moved on by one component,
        // so c.shift picks the row.
        const uint8_t expected[2][3] = {{palette.r, palette.g, palette.b}, {palette.g, palette.b, palette.r}};
        EXPECT_EQ(node->color.r, expected[c.shift][0]);
        EXPECT_EQ(node->color.g, expected[c.shift][1]);
        EXPECT_EQ(node->color.b, expected[c.shift][2]);
        EXPECT_EQ(node->color.a, 77);
    }
}

// The palette repeats every 20 entries: 25 gives 5 and 40 gives 0. A plain % would leave -1 as -1
// in C++, so the -1 row checks that negative numbers wrap to the top, 19.
TEST_F(NPchannelTest, ColourIndexWrapsAndIsStoredBack) {
    const int cases[][2] = {{25, 5}, {-1, 19}, {19, 19}, {40, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "color_index " << c[0]);
        NPnode* node = pin();
        // A colour channel must be set for the index to be looked at; channel 2 is left unfilled,
        // so no blend is mixed in.
        node->channel.z = 2;
        node->color_index = c[0];
        frames(1);
        EXPECT_EQ(node->color_index, c[1]);
        NPubyteRGBA palette{0, 0, 0, 0};
        int index = c[1];
        npPaletteLookup(&index, &palette);
        EXPECT_EQ(node->color.r, palette.r);  // sample 0: exactly the palette colour
    }
}

// All three channels hold 9, which differs from the start values, so a write to the position or
// scale would show. The index stays at 25: a frozen node does not even have it wrapped.
TEST_F(NPchannelTest, FrozenNodeKeepsItsFields) {
    sampleSet(1, 9);
    sampleSet(2, 9);
    sampleSet(3, 9);
    NPnode* node = pin();
    node->freeze = 1;
    node->channel = {1, 2, 3};
    node->color_index = 25;
    node->translate = {4, 5, 6};
    node->scale = {2, 2, 2};
    node->color = {10, 20, 30, 40};
    frames(1);
    EXPECT_FLOAT_EQ(node->translate.x, 4);
    EXPECT_FLOAT_EQ(node->scale.y, 2);
    EXPECT_EQ(node->color_index, 25);
    EXPECT_EQ(node->color.g, 20);
}

// Each channel number is checked by itself: from 126 the first two reads are good and the third,
// 128, gives 0. For INT_MAX even adding 1 to reach the next channel would overflow, so the range
// has to be tested without that sum.
TEST_F(NPchannelTest, ChannelNumbersPastTheStoreReadAsEmpty) {
    sampleSet(126, 3);
    sampleSet(127, 4);
    // The element just past the last channel's sample, were it read unguarded.
    struct Case {
        NPintXYZ channel;
        NPfloatXYZ position;
        // A scale channel of 0 leaves the scale at 1, while a number outside the store, negative
        // ones included, reads as 0 and sets the scale to 0.
        float scale;
    } const cases[] = {
        {{126, 0, 0}, {3, 4, 0}, 1},  // 128 is past the store
        {{127, 0, 0}, {4, 0, 0}, 1},
        {{1000000, 1000000, 1000000}, {0, 0, 0}, 0},
        {{INT_MAX, INT_MAX, INT_MAX}, {0, 0, 0}, 0},
        {{-5, -1, INT_MIN}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "channel x " << c.channel.x);
        NPnode* node = pin();
        node->channel = c.channel;
        // Starting at 9 shows that an empty channel writes 0 and does not just leave the old
        // position.
        node->translate = {9, 9, 9};
        node->scale = {1, 1, 1};
        frames(1);
        EXPECT_FLOAT_EQ(node->translate.x, c.position.x);
        EXPECT_FLOAT_EQ(node->translate.y, c.position.y);
        EXPECT_FLOAT_EQ(node->translate.z, c.position.z);
        EXPECT_FLOAT_EQ(node->scale.x, c.scale);
    }
}

}  // namespace

// Frame update tests: playback position, mouse smoothing ring, the order of
// the update's effects, and the plain path's frame pacing.
#include <gtest/gtest.h>

#include <memory>

#include "app/frame.h"
#include "app/startup.h"
#include "core/console_capture.h"

namespace {

// A zeroed record is all the smoothing and playback steps read.
struct FrameTest : ::testing::Test {
    std::unique_ptr<NPstate> owner{new NPstate{}};
    NPstate* state = owner.get();
};

TEST_F(FrameTest, AverageIsTheRingOfTenAndClearsTheDelta) {
    state->mouse_delta = {10.0f, -4.0f};
    npMouseAverage(state);
    EXPECT_FLOAT_EQ(state->mouse_delta_avg.x, 1.0f);
    EXPECT_FLOAT_EQ(state->mouse_delta_avg.y, -0.4f);
    EXPECT_EQ(state->mouse_delta.x, 0.0f);
    EXPECT_EQ(state->mouse_delta.y, 0.0f);

    // The sample stays in the ring for ten calls, then drops out.
    for (int i = 1; i < kNPmouseAverageCount; ++i) {
        npMouseAverage(state);
        EXPECT_FLOAT_EQ(state->mouse_delta_avg.x, 1.0f) << "call " << i;
    }
    npMouseAverage(state);
    EXPECT_EQ(state->mouse_delta_avg.x, 0.0f);
    EXPECT_EQ(state->mouse_delta_avg.y, 0.0f);
}

TEST_F(FrameTest, AverageSumsInSinglePrecisionInIndexOrder) {
    const float samples[] = {0.1f, 0.2f, 0.3f, 1e7f, -1e7f, 0.7f, 0.3f, 0.1f, 0.9f, 0.4f};
    for (float sample : samples) {
        state->mouse_delta.x = sample;
        npMouseAverage(state);
    }
    float sum = 0.0f;
    for (float sample : samples) sum += sample;
    EXPECT_EQ(state->mouse_delta_avg.x, sum / 10.0f);
}

TEST_F(FrameTest, SteeringModeKeepsAccumulatingX) {
    state->mouse_mode = 2;
    state->mouse_delta = {3.0f, 5.0f};
    npMouseAverage(state);
    EXPECT_EQ(state->mouse_delta.x, 3.0f);
    EXPECT_EQ(state->mouse_delta.y, 0.0f);
}

// The whole update runs on a complete record with the initial scene.
struct FrameUpdateTest : ::testing::Test {
    void SetUp() override {
        npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { npStateFree(state); }
    NPstate* state = nullptr;
};

TEST_F(FrameUpdateTest, PlaybackWrapsAtTheSampleCount) {
    struct Case {
        int count;
        int start;
        int expected;
    };
    const Case cases[] = {{0, 0, 0}, {3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {1, 0, 0}, {-5, 0, 0}};
    for (const Case& c : cases) {
        state->channel_sample_count = c.count;
        state->channel_sample = c.start;
        npFrameUpdate(state);
        EXPECT_EQ(state->channel_sample, c.expected) << "count " << c.count << " start " << c.start;
    }
}

TEST_F(FrameUpdateTest, SmoothedMotionIsClearedAfterTheUpdate) {
    state->mouse_delta = {20.0f, 20.0f};
    npFrameUpdate(state);
    EXPECT_EQ(state->mouse_delta_avg.x, 0.0f);
    EXPECT_EQ(state->mouse_delta_avg.y, 0.0f);
}

TEST(FramePacing, DelayFillsTheRestOfSixteenMilliseconds) {
    struct Case {
        int mark;
        int now;
        int delay;
    };
    const Case cases[] = {
        {1000, 1000, 16},                                                     // first frame: the mark was just taken
        {1000, 1005, 11}, {1000, 1015, 1}, {1000, 1016, 0}, {1000, 1100, 0},  // a slow frame is not followed by a wait
        {1000, 990, 16},                                                      // never more than one frame's wait
    };
    for (const Case& c : cases) EXPECT_EQ(npFrameDelay(c.mark, c.now), c.delay) << c.mark << " " << c.now;
}

}  // namespace

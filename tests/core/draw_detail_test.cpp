// Drawing detail: the QUOR_DETAIL and QUOR_DETAIL_PIXELS settings with
// their refusals, the form a node takes by its size on screen and the bands
// the settings give, and F7.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/feature_keys.h"
#include "app/startup.h"
#include "console_capture.h"
#include "input/keymap.h"
#include "scene/draw_detail.h"
#include "scene/state.h"

namespace {

// Each row feeds two setting texts to npDrawDetailFromSettings and compares everything it prints,
// so an empty line means the values were taken silently. Null and an empty text both give the
// default without a message, while a refused text gives the default plus one line that quotes it.
TEST(DrawDetail, SettingsAndTheirRefusals) {
    const struct {
        const char* detail;
        const char* pixels;
        int detail_on;
        float detail_pixels;
        const char* line;
    } cases[] = {
        {nullptr, nullptr, 1, kNPdetailPixelsDefault, ""},
        {"", "", 1, kNPdetailPixelsDefault, ""},
        {"off", nullptr, 0, kNPdetailPixelsDefault, ""},
        {"on", "6", 1, 6.0f, ""},
        {"off", "2.5", 0, 2.5f, ""},
        {"OFF", nullptr, 1, kNPdetailPixelsDefault, "QUOR_DETAIL=OFF is neither on nor off, using on\n"},
        {nullptr, "abc", 1, kNPdetailPixelsDefault,
         "QUOR_DETAIL_PIXELS=abc is not a size from 2 to 1000 pixels, using 8\n"},
        {nullptr, "8px", 1, kNPdetailPixelsDefault,
         "QUOR_DETAIL_PIXELS=8px is not a size from 2 to 1000 pixels, using 8\n"},
        {nullptr, "1", 1, kNPdetailPixelsDefault,
         "QUOR_DETAIL_PIXELS=1 is not a size from 2 to 1000 pixels, using 8\n"},
        {nullptr, "nan", 1, kNPdetailPixelsDefault,
         "QUOR_DETAIL_PIXELS=nan is not a size from 2 to 1000 pixels, using 8\n"},
        {nullptr, "1e9", 1, kNPdetailPixelsDefault,
         "QUOR_DETAIL_PIXELS=1e9 is not a size from 2 to 1000 pixels, using 8\n"},
    };
    for (const auto& c : cases) {
        NPdrawDetail settings{};
        // The capture returns only the printed text, so the settings come out through the
        // reference the lambda holds.
        const std::string out = npCaptureStdout([&] { settings = npDrawDetailFromSettings(c.detail, c.pixels); });
        // A std::string must not be built from a null pointer, so unset values get a placeholder
        // first.
        const std::string label =
            std::string(c.detail ? c.detail : "(none)") + " / " + (c.pixels ? c.pixels : "(none)");
        EXPECT_EQ(out, c.line) << label;
        EXPECT_EQ(settings.detail, c.detail_on) << label;
        // Exact float comparison works here because 6 and 2.5 have exact binary forms.
        EXPECT_EQ(settings.detail_pixels, c.detail_pixels) << label;
        EXPECT_EQ(settings.cull, 1) << label << ": culling never changes a pixel, so it stays on";
    }
}

TEST(DrawDetail, FormBySizeOnScreen) {
    // Filled by position: the second value is the detail switch and the third the cheap form's
    // upper limit. These hand-made settings have no tiny or middle band, so cheap changes straight
    // to full.
    const NPdrawDetail on{1, 1, 6.0f, kNPpointPixels};
    const NPdrawDetail off{1, 0, 6.0f, kNPpointPixels};
    const struct {
        NPdrawDetail settings;
        float pixels;
        NPdetailForm form;
    } cases[] = {
        {on, 0.0f, kNPformPoint},
        {on, kNPpointPixels - 0.01f, kNPformPoint},
        {on, kNPpointPixels, kNPformCheap},
        {on, 5.99f, kNPformCheap},
        {on, 6.0f, kNPformFull},
        {on, INFINITY, kNPformFull},
        {on, NAN, kNPformFull},
        {off, 0.0f, kNPformFull},
        {off, 3.0f, kNPformFull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(npDetailForm(c.settings, c.pixels), c.form) << c.pixels << " pixels, detail " << c.settings.detail;
}

// The bands the settings give around the cheap form: the tiny form from
// the point size up to 4 pixels (or to the cheap form's size, when that is
// smaller), the middle form from the cheap form's size up to 1.5 times it.
TEST(DrawDetail, BandsAroundTheCheapForm) {
    // Unset means 8, so the middle form runs from 8 to 1.5 * 8 = 12. With 3, the tiny form stops
    // at 3 instead of 4, which leaves no room for the cheap form, and the middle form ends at 4.5.
    // With 20, it ends at 30.
    const struct {
        const char* detail_pixels;
        float pixels;
        NPdetailForm form;
    } cases[] = {
        {nullptr, 1.99f, kNPformPoint},   {nullptr, 2.0f, kNPformTiny},   {nullptr, 3.99f, kNPformTiny},
        {nullptr, 4.0f, kNPformCheap},    {nullptr, 7.99f, kNPformCheap}, {nullptr, 8.0f, kNPformMiddle},
        {nullptr, 11.99f, kNPformMiddle}, {nullptr, 12.0f, kNPformFull},  {nullptr, NAN, kNPformFull},
        {"3", 2.99f, kNPformTiny},        {"3", 3.0f, kNPformMiddle},     {"3", 4.49f, kNPformMiddle},
        {"3", 4.5f, kNPformFull},         {"20", 19.99f, kNPformCheap},   {"20", 29.99f, kNPformMiddle},
        {"20", 30.0f, kNPformFull},
    };
    for (const auto& c : cases) {
        // Built from the setting text, not by hand, so that the derived band limits are tested
        // too.
        const NPdrawDetail settings = npDrawDetailFromSettings(nullptr, c.detail_pixels);
        EXPECT_EQ(npDetailForm(settings, c.pixels), c.form)
            << c.pixels << " pixels, QUOR_DETAIL_PIXELS=" << (c.detail_pixels ? c.detail_pixels : "(none)");
    }
}

TEST(DrawDetail, F7TurnsDetailOffAndOn) {
    NPstate* state = nullptr;
    npCaptureStdout([&] { state = npStateNew(); });
    // Stops the test on null, since the lines below dereference the state.
    ASSERT_NE(state, nullptr);
    // A fixed start makes the first press give off, whatever a new state holds.
    state->draw_detail.detail = 1;
    // The order matters: the second press undoes the first and leaves detail on for the release
    // check below.
    for (const char* expected : {"detail: off", "detail: on"}) {
        bool taken = false;
        const std::string out = npCaptureStdout([&] { taken = npFeatureKeyEvent(state, 0, kNPkeyF7, kNPspecialDown); });
        EXPECT_TRUE(taken);
        EXPECT_EQ(out, std::string(expected) + "\n");
        EXPECT_STREQ(state->status.text, expected);
        // The comparison yields 0 or 1, so the field must hold exactly that, not just something
        // nonzero.
        EXPECT_EQ(state->draw_detail.detail, std::string(expected) == "detail: on");
    }
    // The release is taken and changes nothing.
    const std::string out = npCaptureStdout([&] { EXPECT_TRUE(npFeatureKeyEvent(state, 0, kNPkeyF7, kNPspecialUp)); });
    // If the release toggled as well, every full keystroke would cancel itself.
    EXPECT_EQ(out, "");
    EXPECT_EQ(state->draw_detail.detail, 1);
    npStateFree(state);
}

}  // namespace

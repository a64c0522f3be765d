// Movement and display-setting command tests: start and stop pairs of the
// rates, the scale axes, and each display setting's cycle and report.
#include "core/command_fixture.h"

namespace {

// A stop clears the rate only while the rate still has that key's sign. D sets 0.05, A overwrites
// it with -0.05, D's release finds a negative rate and leaves it, and A's release sets 0. Without
// the sign check, letting go of D would halt the motion that A still asks for.
TEST_F(NPcommandTest, StopOfOneKeyLeavesTheOppositeMotion) {
    NPnode* camera = state->active_node;
    run(kNPcmdMoveXPos);  // D down
    EXPECT_FLOAT_EQ(camera->translate_rate.x, 0.05f);
    run(kNPcmdMoveXNeg);      // A down
    run(kNPcmdMoveXPosStop);  // D up
    EXPECT_FLOAT_EQ(camera->translate_rate.x, -0.05f);
    run(kNPcmdMoveXNegStop);  // A up
    EXPECT_EQ(camera->translate_rate.x, 0.0f);
}

TEST_F(NPcommandTest, EveryStartSetsItsComponentAndItsStopClearsIt) {
    // `rate` chooses the move or turn vector and `axis` the component in it, so one loop can check
    // both kinds of motion. `opposite_stop` is the stop of the key that drives the same component
    // the other way.
    const struct {
        int start;
        NPfloatXYZ NPnode::*rate;
        float NPfloatXYZ::*axis;
        float value;
        int opposite_stop;
    } cases[] = {
        {kNPcmdMoveXPos, &NPnode::translate_rate, &NPfloatXYZ::x, 0.05f, kNPcmdMoveXNegStop},
        {kNPcmdMoveXNeg, &NPnode::translate_rate, &NPfloatXYZ::x, -0.05f, kNPcmdMoveXPosStop},
        {kNPcmdMoveYPos, &NPnode::translate_rate, &NPfloatXYZ::y, 0.05f, kNPcmdMoveYNegStop},
        {kNPcmdMoveYNeg, &NPnode::translate_rate, &NPfloatXYZ::y, -0.05f, kNPcmdMoveYPosStop},
        {kNPcmdMoveZPos, &NPnode::translate_rate, &NPfloatXYZ::z, 0.05f, kNPcmdMoveZNegStop},
        {kNPcmdMoveZNeg, &NPnode::translate_rate, &NPfloatXYZ::z, -0.05f, kNPcmdMoveZPosStop},
        {kNPcmdTurnYNeg, &NPnode::rotate_rate, &NPfloatXYZ::y, -0.05f, kNPcmdTurnYPosStop},
        {kNPcmdTurnYPos, &NPnode::rotate_rate, &NPfloatXYZ::y, 0.05f, kNPcmdTurnYNegStop},
        {kNPcmdTurnXPos, &NPnode::rotate_rate, &NPfloatXYZ::x, 0.05f, kNPcmdTurnXNegStop},
        {kNPcmdTurnXNeg, &NPnode::rotate_rate, &NPfloatXYZ::x, -0.05f, kNPcmdTurnXPosStop},
        {kNPcmdTurnZNeg, &NPnode::rotate_rate, &NPfloatXYZ::z, -0.05f, kNPcmdTurnZPosStop},
        {kNPcmdTurnZPos, &NPnode::rotate_rate, &NPfloatXYZ::z, 0.05f, kNPcmdTurnZNegStop},
    };
    NPnode* camera = state->active_node;
    for (const auto& c : cases) {
        // Names the failing row by its start code, since the rows carry no text.
        SCOPED_TRACE(c.start);
        EXPECT_EQ(run(c.start), "");
        EXPECT_FLOAT_EQ((camera->*c.rate).*c.axis, c.value);
        // The stop of the opposite direction leaves this motion alone.
        run(c.opposite_stop);
        EXPECT_FLOAT_EQ((camera->*c.rate).*c.axis, c.value);
        // The stop code is taken to be the start code plus one. A command inserted between a start
        // and its stop would make this run the wrong command.
        run(c.start + 1);
        EXPECT_EQ((camera->*c.rate).*c.axis, 0.0f);
    }
}

// With shift the rate is 0.25 * 2 = 0.5, against 0.05 without. The second press replaces the
// faster rate rather than adding to it.
TEST_F(NPcommandTest, ShiftStartsTenTimesFaster) {
    run(kNPcmdMoveYPos, true);
    EXPECT_EQ(state->active_node->translate_rate.y, 0.25f * 2.0f);
    run(kNPcmdMoveYPos);
    EXPECT_FLOAT_EQ(state->active_node->translate_rate.y, 0.05f);
}

TEST_F(NPcommandTest, ScaleStartsOnEnabledAxesAndItsStopClearsAll) {
    NPnode* camera = state->active_node;
    // The 0.7 values are markers that the command never sets itself: an axis that is switched off
    // must still hold its marker after the start.
    camera->scale_rate = {0.0f, 0.7f, -0.7f};
    state->axis_y = state->axis_z = 0;
    run(kNPcmdScale);
    EXPECT_EQ(camera->scale_rate.x, 0.003f);
    EXPECT_EQ(camera->scale_rate.y, 0.7f);
    EXPECT_EQ(camera->scale_rate.z, -0.7f);
    state->axis_y = 1;
    run(kNPcmdScale, true);
    EXPECT_EQ(camera->scale_rate.y, -0.003f);
    // Unlike the start, the stop ignores the axis switches: z is off throughout, yet its -0.7 is
    // cleared too.
    run(kNPcmdScaleStop);
    EXPECT_EQ(camera->scale_rate.x, 0.0f);
    EXPECT_EQ(camera->scale_rate.y, 0.0f);
    EXPECT_EQ(camera->scale_rate.z, 0.0f);
}

// The presses run in order on one state, so each line depends on the presses before it. Alpha mode
// starts at 1 and passes through 2, 3 and 0 back to 1. Normalize needs four presses to return to
// 0, and its second and third print the same line, so that repeat is intended.
TEST_F(NPcommandTest, DisplaySettingsStepThroughTheirCycles) {
    const struct {
        int code;
        const char* printed;
    } presses[] = {
        {kNPcmdBackground, "Background White\n"},
        {kNPcmdBackground, "Background Black\n"},
        {kNPcmdAlphaMode, "alpha mode: 2 Transparency Additive\n"},
        {kNPcmdAlphaMode, "alpha mode: 3 Transparency Dark\n"},
        {kNPcmdAlphaMode, "alpha mode: 0 Transparency OFF\n"},
        {kNPcmdAlphaMode, "alpha mode: 1 Transparency Subtractive\n"},
        {kNPcmdShaderMode, "shader mode: 2\n"},
        {kNPcmdShaderMode, "shader mode: 1\n"},
        {kNPcmdNormalize, "Disable Normalize: no rescaling\n"},
        {kNPcmdNormalize, "Enable Normalize: rescale normals\n"},
        {kNPcmdNormalize, "Enable Normalize: rescale normals\n"},
        {kNPcmdNormalize, "Disable Normalize: no rescaling\n"},
        {kNPcmdSpareToggleA, ""},
        {kNPcmdSpareToggleB, ""},
        {kNPcmdStereoRequest, ""},
        {kNPcmdFullScreen, ""},  // no window code installed: nothing to toggle
    };
    std::string printed, expected;
    for (const auto& press : presses) {
        printed += run(press.code);
        expected += press.printed;
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(state->normalize_state, 0);
    EXPECT_EQ(state->alpha_mode, 1);
    EXPECT_EQ(state->background_white, 0);
    EXPECT_EQ(state->background_color.r, 0.0f);
    // Black comes with alpha 0, while the white background has alpha 1.
    EXPECT_EQ(state->background_color.a, 0.0f);
    EXPECT_EQ(state->spare_toggle_a, 1);
    EXPECT_EQ(state->spare_toggle_b, 0);
    EXPECT_EQ(state->stereo_request, 1);
}

TEST_F(NPcommandTest, WhiteBackgroundIsOpaqueWhite) {
    run(kNPcmdBackground);
    const NPfloatRGBA& c = state->background_color;
    // With components of at most 1, the sum reaches 4 only if all four are 1.
    EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f);
    EXPECT_EQ(state->background_white, 1);
}

// At namespace scope so that the hook's lambda can write to it without a capture.
NPstate* g_toggled = nullptr;

// The command hands its own state to the hook and leaves the switching to it. With no hook
// installed, the same command prints nothing.
TEST_F(NPcommandTest, FullScreenGoesToTheInstalledToggle) {
    state->hooks.full_screen_toggle = [](NPstate* s) { g_toggled = s; };
    run(kNPcmdFullScreen);
    EXPECT_EQ(g_toggled, state);
}

}  // namespace

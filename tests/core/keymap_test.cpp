// Key map tests: which key position each character and special key lands on,
// the modifier flags, the press and release rows of the default map, and
// keys that dispatch nothing.
#include "input/keymap.h"
#include "core/command_fixture.h"

namespace {

// Sends key events to the start-up scene and judges them by the text they print and the state they
// change. npKeyEvent sets the modifier flags, turns the code into a position, and runs the command
// that state->key_map holds there in the press or release row; an entry of 0 runs nothing. Some
// tests rewrite the map to isolate one position, the others use the default bindings. Within a
// test the keys act on one scene, so earlier keys decide what later ones print.
class NPkeyTest : public NPcommandTest {
protected:
    // npKeyEvent takes modifiers, code and kind, the reverse of the order here. Leaving out the
    // modifiers sends none, which also clears the flags of an earlier key.
    std::string key(int kind, int code, int modifiers = 0) {
        return npCaptureStdout([&] { npKeyEvent(state, modifiers, code, kind); });
    }
};

// Every key of one position must reach that position: with only that entry
// bound (to a command that reports), the key prints the report.
TEST_F(NPkeyTest, KeysLandOnTheirKeyIndex) {
    // Several codes may share a position, as both cases of a letter do, or '6' and '^' at 22 and
    // both quotes at 39. Backspace (8) and Delete (127) stay apart, at 52 and 51.
    const struct {
        int kind, code, index;
    } cases[] = {
        {kNPkeyDown, 'a', 0},
        {kNPkeyDown, 'A', 0},
        {kNPkeyDown, 's', 1},
        {kNPkeyDown, 'Z', 6},
        {kNPkeyDown, 'v', 9},
        {kNPkeyDown, 'b', 11},
        {kNPkeyDown, 'T', 17},
        {kNPkeyDown, '!', 18},
        {kNPkeyDown, '@', 19},
        {kNPkeyDown, '6', 22},
        {kNPkeyDown, '^', 22},
        {kNPkeyDown, '%', 23},
        {kNPkeyDown, '+', 24},
        {kNPkeyDown, '(', 25},
        {kNPkeyDown, '_', 27},
        {kNPkeyDown, ')', 29},
        {kNPkeyDown, '}', 30},
        {kNPkeyDown, '{', 33},
        {kNPkeyDown, 13, 36},
        {kNPkeyDown, '"', 39},
        {kNPkeyDown, '\'', 39},
        {kNPkeyDown, ':', 41},
        {kNPkeyDown, '|', 42},
        {kNPkeyDown, '<', 43},
        {kNPkeyDown, '?', 44},
        {kNPkeyDown, 'N', 45},
        {kNPkeyDown, '>', 47},
        {kNPkeyDown, 9, 48},
        {kNPkeyDown, ' ', 49},
        {kNPkeyDown, '~', 50},
        {kNPkeyDown, 127, 51},
        {kNPkeyDown, 8, 52},
        {kNPkeyDown, 27, 53},
        {kNPkeyUp, 'q', 12},
        {kNPspecialDown, kNPkeyF5, 96},
        {kNPspecialDown, kNPkeyF3, 99},
        {kNPspecialDown, kNPkeyF8, 100},
        {kNPspecialDown, kNPkeyHome, 115},
        {kNPspecialDown, kNPkeyPageUp, 116},
        {kNPspecialDown, kNPkeyF4, 118},
        {kNPspecialDown, kNPkeyEnd, 119},
        {kNPspecialDown, kNPkeyF2, 120},
        {kNPspecialDown, kNPkeyPageDown, 121},
        {kNPspecialDown, kNPkeyF1, 122},
        {kNPspecialDown, kNPkeyArrowLeft, 123},
        {kNPspecialDown, kNPkeyArrowRight, 124},
        {kNPspecialDown, kNPkeyArrowDown, 125},
        {kNPspecialUp, kNPkeyArrowUp, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.code);
        // Emptying all rows first means that a key landing on a wrong position or in the wrong row
        // prints nothing and fails.
        for (auto& row : state->key_map) {
            for (uint32_t& entry : row) entry = 0;
        }
        const bool press = c.kind == kNPkeyDown || c.kind == kNPspecialDown;
        state->key_map[press ? kNPkeyRowPress : kNPkeyRowRelease][c.index] = kNPcmdAxes;
        // The axes command steps on from the current setting, so each case must start from all
        // three axes on to print the same "XY" line.
        state->axis_x = state->axis_y = state->axis_z = 1;
        EXPECT_EQ(key(c.kind, c.code), "axes: XY\n");
    }
}

TEST_F(NPkeyTest, ModifierFlagsMeanOneModifierAlone) {
    const struct {
        int modifiers, shift, ctrl, alt;
    } cases[] = {{0, 0, 0, 0},
                 {kNPmodShift, 1, 0, 0},
                 {kNPmodCtrl, 0, 1, 0},
                 {kNPmodAlt, 0, 0, 1},
                 {kNPmodShift | kNPmodCtrl, 0, 0, 0},
                 {kNPmodShift | kNPmodAlt, 0, 0, 0},
                 {kNPmodCtrl | kNPmodAlt, 0, 0, 0},
                 {kNPmodShift | kNPmodCtrl | kNPmodAlt, 0, 0, 0}};
    // The order also shows that flags are cleared: Ctrl alone follows Shift alone, and the first
    // pair follows Alt alone, so a flag left over from the case before would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifiers);
        key(kNPkeyUp, 'v', c.modifiers);  // an unbound key still sets the flags
        EXPECT_EQ(state->key_shift, c.shift);
        EXPECT_EQ(state->key_ctrl, c.ctrl);
        EXPECT_EQ(state->key_alt, c.alt);
    }
}

TEST_F(NPkeyTest, ShiftLetterSendsTheSameCommandWithShiftSet) {
    NPnode* camera = state->active_node;
    EXPECT_EQ(key(kNPkeyDown, 'A', kNPmodShift), "");
    EXPECT_EQ(camera->translate_rate.x, -0.5f);  // 4272 at the shift speed
    // Pressed again without a release in between: the new rate replaces the old one, giving -0.05
    // and not -0.55.
    key(kNPkeyDown, 'a');
    EXPECT_FLOAT_EQ(camera->translate_rate.x, -0.05f);
    key(kNPkeyUp, 'a');  // 4273
    EXPECT_EQ(camera->translate_rate.x, 0.0f);
}

TEST_F(NPkeyTest, ReleaseRowHoldsOnlyTheMotionKeys) {
    NPnode* camera = state->active_node;
    EXPECT_EQ(key(kNPkeyDown, 'f'), "freeze\n");
    // The release must not run the press command again, or freeze would switch twice for each
    // stroke.
    EXPECT_EQ(key(kNPkeyUp, 'f'), "");
    key(kNPspecialDown, kNPkeyArrowUp);
    EXPECT_FLOAT_EQ(camera->rotate_rate.x, 0.05f);
    key(kNPspecialUp, kNPkeyArrowUp);
    EXPECT_EQ(camera->rotate_rate.x, 0.0f);
    key(kNPspecialDown, kNPkeyArrowLeft);
    EXPECT_FLOAT_EQ(camera->rotate_rate.y, -0.05f);
    key(kNPspecialUp, kNPkeyArrowLeft);
    EXPECT_EQ(camera->rotate_rate.y, 0.0f);

    int released = 0;
    for (int index = 0; index < kNPkeyMapSize; ++index) {
        released += state->key_map[kNPkeyRowRelease][index] != 0;
        EXPECT_EQ(state->key_map[0][index], 0u);
        EXPECT_EQ(state->key_map[2][index], 0u);
    }
    // Counts the bound entries of the release row, so adding or removing a release binding means
    // changing this number.
    EXPECT_EQ(released, 11);
}

TEST_F(NPkeyTest, UnboundAndUntranslatedKeysDispatchNothing) {
    // Some codes have a position with no command, such as 'v' at 9. Others must not be translated
    // at all: 'a' + 256 would become 'a' if cut to a byte, and -1 must not be used as an index. A
    // letter code sent as a special key and the unknown kind 7 must not be taken for ordinary
    // presses.
    const struct {
        int kind, code;
    } cases[] = {{kNPkeyDown, 'v'},
                 {kNPkeyDown, '\''},
                 {kNPkeyDown, ';'},
                 {kNPkeyDown, '/'},
                 {kNPkeyDown, 1},
                 {kNPkeyDown, 200},
                 {kNPkeyDown, 'a' + 256},
                 {kNPkeyDown, -1},
                 {kNPkeyUp, 'n'},
                 {kNPspecialDown, kNPkeyF1},
                 {kNPspecialDown, kNPkeyHome},
                 {kNPspecialDown, kNPkeyF9},
                 {kNPspecialDown, kNPkeyInsert},
                 {kNPspecialDown, 'a'},
                 {7, 'n'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " code " << c.code);
        EXPECT_EQ(key(c.kind, c.code, kNPmodShift), "");
        // The flags follow the modifiers even when the key itself leads nowhere.
        EXPECT_EQ(state->key_shift, 1);
        EXPECT_EQ(state->node_count, 7);
        EXPECT_EQ(state->active_node, root(1));
    }
}

TEST_F(NPkeyTest, ControlHArrivesAsBackspaceAndDeletes) {
    // Control-H and backspace are the same character code, 8, so Ctrl must not change the command.
    // The selected root is locked, so deleting only prints the refusal.
    EXPECT_EQ(key(kNPkeyDown, 8, kNPmodCtrl), "Root id: 2 Locked - Delete Disabled\n");
    EXPECT_EQ(key(kNPkeyDown, 127), "Root id: 2 Locked - Delete Disabled\n");
    key(kNPkeyDown, 'n');
    // The single 'n' made pin 8 with a child, 9. Deletion goes from the child up and then selects
    // root 2 again.
    EXPECT_EQ(key(kNPkeyDown, 8, kNPmodCtrl), "Delete id: 9   Select id: 8\nDelete id: 8   Select id: 2\n");
}

TEST_F(NPkeyTest, KeyCommandIgnoresPlacesOutsideTheMap) {
    // Binds the last valid position, so code that clamped a too large index instead of refusing it
    // would print "Background White" in the block below.
    state->key_map[kNPkeyRowPress][kNPkeyMapSize - 1] = kNPcmdBackground;
    EXPECT_EQ(npCaptureStdout([&] {
                  npKeyCommand(state, 4, 0);
                  npKeyCommand(state, -1, 0);
                  npKeyCommand(state, kNPkeyRowPress, kNPkeyMapSize);
                  npKeyCommand(state, kNPkeyRowPress, -1);
              }),
              "");
    EXPECT_EQ(npCaptureStdout([&] { npKeyCommand(state, kNPkeyRowPress, kNPkeyMapSize - 1); }), "Background White\n");
}

TEST_F(NPkeyTest, DefaultBindingsReachTheirCommands) {
    // The order matters: '-' undoes '=', '0' undoes '9', and Return steps down to node 9, which
    // exists only because 'n' came first.
    const struct {
        int kind, code;
        const char* printed;
    } cases[] = {
        {kNPkeyDown, 'n', "New pin id: 8   branchLevel: 0\n"},
        {kNPkeyDown, '=', "color index: 1   r: 0   g: 255   b: 0\n"},
        {kNPkeyDown, '-', "color index: 0   r: 50   g: 101   b: 101\n"},
        {kNPkeyDown, '9', "alpha: 245\n"},
        {kNPkeyDown, '0', "alpha: 255\n"},
        {kNPkeyDown, 't', "textureID: 0\n"},
        {kNPkeyDown, 'h', "hide\n"},
        {kNPkeyDown, 'o', "geometry: 0\n"},
        {kNPkeyDown, 'j', "topo: 1 cube\n"},
        {kNPkeyDown, 'y', "segments x: 17   y: 17   z: 1\n"},
        {kNPkeyDown, '.', "X: 1   Y: 1   Z: 1\n"},
        {kNPkeyDown, ',', "X: 0   Y: 0   Z: 0\n"},
        {kNPkeyDown, 'r', "ratio: 0.110000\n"},
        {kNPkeyDown, '\\', ""},
        {kNPkeyDown, '\r', "pin id: 9   branchLevel: 1\n"},
        {kNPkeyDown, '\t', "pin id: 9\n"},
        {kNPkeyDown, ' ', ""},
        {kNPkeyDown, 'x', "axes: XY\n"},
        {kNPkeyDown, 'B', "Background White\n"},
        {kNPkeyDown, '8', "alpha mode: 2 Transparency Additive\n"},
        {kNPkeyDown, 'c', "camera id: 2\n"},
        {kNPkeyDown, 'g', "grid id: 7\n"},
        {kNPkeyDown, 'i', ""},
    };
    std::string printed, expected;
    for (const auto& c : cases) {
        printed += key(c.kind, c.code);
        expected += c.printed;
    }
    EXPECT_EQ(printed, expected);
    // Some keys above print nothing, so these two effects are read from the state instead.
    EXPECT_EQ(byId(9)->selected, 1);
    EXPECT_EQ(state->stereo_request, 1);
}

}  // namespace

// Property command tests: the wrap and clamp rule of every command, with the
// exact report line, run on the active node; and the palette lookup.
#include <functional>
#include <ostream>

#include "core/command_fixture.h"
#include "scene/palette.h"

namespace {

// Runs single property commands against a freshly made pin node and checks both the exact printed
// text and the node's fields afterwards. Each row of the table carries a setup step, a command
// code with its shift state, the expected output and an optional check; one parameterised body
// takes every row through those stages in that order. Two fixture tests cover what a row cannot
// hold: a pair of commands in sequence, and a child node instead of a root. The palette test calls
// the lookup directly, without state or commands.
struct NPpropertyCase {
    const char* name;
    // Passed to run together with shift, which selects the command's other direction or its off
    // form, such as previous texture, fewer segments or limit off.
    int code;
    bool shift;
    // Runs once the node exists and is active, so it overrides the defaults the node was made
    // with. It may be null when those defaults are the wanted start, as in FreezeOn.
    std::function<void(NPstate*, NPnode*)> before;
    // Compared as a whole, so an empty string demands that the command prints nothing, as the
    // point size, line width and shader rows do.
    const char* printed;
    // May be null when the printed line already proves the result. Rows with no printed text need
    // it, or they would show nothing about the new value.
    std::function<void(const NPnode*)> after;
};

// Sets which axes the next command acts on: 1 includes an axis and 0 leaves it out. Rows that
// don't call this rely on the fixture starting with all three axes on, as UpperLimitEveryAxis
// shows.
void axes(NPstate* state, int x, int y, int z) {
    state->axis_x = static_cast<uint8_t>(x);
    state->axis_y = static_cast<uint8_t>(y);
    state->axis_z = static_cast<uint8_t>(z);
}

// Rows start from a boundary value so that one step shows the rule. Point size and line width test
// the bound before stepping: 4.5 is below 5 and goes on to 5.5, while 5.0 and 5.5 go to 0. A
// loaded colour index of -22 steps to -21, which the palette wraps to 19. The topo rows also pin
// the geometry that goes with each topo: 1 for cube, 3 for sphere, 7 for torus and 16 for pin.
const NPpropertyCase kCases[] = {
    {"ColorNextWrapsFrom19To0", kNPcmdColorNext, false,
     [](NPstate*, NPnode* n) {
         n->color_index = 19;
         // An arbitrary alpha that the colour step must leave alone, since the palette supplies
         // just red, green and blue.
         n->color.a = 77;
     },
     "color index: 0   r: 50   g: 101   b: 101\n",
     [](const NPnode* n) {
         EXPECT_EQ(n->color_index, 0);
         EXPECT_EQ(n->color.a, 77);
     }},
    {"ColorPrevWrapsFrom0To19", kNPcmdColorPrev, false,
     [](NPstate*, NPnode* n) {
         n->color_index = 0;
         n->color.a = 77;
     },
     "color index: 19   r: 255   g: 255   b: 255\n",
     [](const NPnode* n) {
         EXPECT_EQ(n->color_index, 19);
         EXPECT_EQ(n->color.a, 77);
     }},
    {"ColorNextFromALoadedIndexFarOutside", kNPcmdColorNext, false, [](NPstate*, NPnode* n) { n->color_index = -22; },
     "color index: 19   r: 255   g: 255   b: 255\n", nullptr},
    {"AlphaUpClampsAt255", kNPcmdAlphaUp, false, [](NPstate*, NPnode* n) { n->color.a = 250; }, "alpha: 255\n",
     [](const NPnode* n) { EXPECT_EQ(n->color.a, 255); }},
    {"AlphaUpSteps10", kNPcmdAlphaUp, false, [](NPstate*, NPnode* n) { n->color.a = 100; }, "alpha: 110\n", nullptr},
    {"AlphaDownClampsAt0", kNPcmdAlphaDown, false, [](NPstate*, NPnode* n) { n->color.a = 5; }, "alpha: 0\n",
     [](const NPnode* n) { EXPECT_EQ(n->color.a, 0); }},
    {"TextureStaysAt0WithNoTextures", kNPcmdTexture, false,
     [](NPstate* s, NPnode* n) {
         // With the last texture at 0 there is one valid id, so a step forward has nowhere to go
         // and comes back to 0.
         s->texture_last = 0;
         n->texture_id = 0;
     },
     "textureID: 0\n", nullptr},
    {"TexturePreviousStaysAt0WithNoTextures", kNPcmdTexture, true,
     [](NPstate* s, NPnode* n) {
         // Stepping back from 0 goes to the last id, which is 0 here as well.
         s->texture_last = 0;
         n->texture_id = 0;
     },
     "textureID: 0\n", nullptr},
    {"TexturePreviousWrapsToTheLast", kNPcmdTexture, true,
     [](NPstate* s, NPnode* n) {
         // One step back from 0 lands on texture_last itself, so ids 0 to 3 are all in use.
         s->texture_last = 3;
         n->texture_id = 0;
     },
     "textureID: 3\n", nullptr},
    {"TextureNextWrapsPastTheLast", kNPcmdTexture, false,
     [](NPstate* s, NPnode* n) {
         // 3 + 1 = 4 is past the last id, so the result is 0.
         s->texture_last = 3;
         n->texture_id = 3;
     },
     "textureID: 0\n", nullptr},
    {"ChannelPrevOnlyY", kNPcmdChannelPrev, false, [](NPstate* s, NPnode*) { axes(s, 0, 1, 0); },
     "X: 0   Y: 29   Z: 0\n",
     [](const NPnode* n) {
         // Stepping back wraps to 29, the highest of 30 channels, while x stays put because its
         // axis is off.
         EXPECT_EQ(n->channel.y, 29);
         EXPECT_EQ(n->channel.x, 0);
     }},
    {"ChannelNextWrapsAtTheCount", kNPcmdChannelNext, false,
     [](NPstate*, NPnode* n) {
         // Three starts in one run: 29 is the last channel and wraps to 0, 5 steps to 6, and 40 is
         // already outside the range. The last one must reset to 0; a remainder would give 41 % 30
         // = 11.
         n->channel = {29, 5, 40};
     },
     "X: 0   Y: 6   Z: 0\n", nullptr},
    {"FreezeOn", kNPcmdFreeze, false, nullptr, "freeze\n", [](const NPnode* n) { EXPECT_EQ(n->freeze, 1); }},
    {"FreezeOff", kNPcmdFreeze, false, [](NPstate*, NPnode* n) { n->freeze = 1; }, "unfrozen\n", nullptr},
    {"HideOn", kNPcmdHide, false, nullptr, "hide\n", [](const NPnode* n) { EXPECT_EQ(n->hide, 1); }},
    {"HideOff", kNPcmdHide, false, [](NPstate*, NPnode* n) { n->hide = 1; }, "unhide\n", nullptr},
    {"PointSizeAt5WrapsTo0", kNPcmdPointSize, false, [](NPstate*, NPnode* n) { n->point_size = 5.0f; }, "",
     [](const NPnode* n) { EXPECT_EQ(n->point_size, 0.0f); }},
    {"LineWidthAt5WrapsTo0", kNPcmdLineWidth, false, [](NPstate*, NPnode* n) { n->line_width = 5.0f; }, "",
     [](const NPnode* n) { EXPECT_EQ(n->line_width, 0.0f); }},
    {"LineWidth4Point5Reaches5Point5", kNPcmdLineWidth, false, [](NPstate*, NPnode* n) { n->line_width = 4.5f; }, "",
     [](const NPnode* n) { EXPECT_EQ(n->line_width, 5.5f); }},
    {"LineWidth5Point5WrapsTo0", kNPcmdLineWidth, false, [](NPstate*, NPnode* n) { n->line_width = 5.5f; }, "",
     [](const NPnode* n) { EXPECT_EQ(n->line_width, 0.0f); }},
    {"SegmentsUpHaveNoBound", kNPcmdSegments, false,
     [](NPstate*, NPnode* n) {
         // The three axes step on their own, and 1000 goes on to 1001 because no upper limit
         // applies.
         n->segments = {1000, 16, 0};
     },
     "segments x: 1001   y: 17   z: 1\n", nullptr},
    {"SegmentsDownStopAt0", kNPcmdSegments, true,
     [](NPstate*, NPnode* n) {
         // Covers reaching 0, staying at 0 and an ordinary step down: 1 to 0, 0 to 0 and 5 to 4.
         n->segments = {1, 0, 5};
     },
     "segments x: 0   y: 0   z: 4\n", nullptr},
    {"SegmentsOnlyEnabledAxes", kNPcmdSegments, false,
     [](NPstate* s, NPnode* n) {
         // With just x on, y and z keep their 1, yet the report line still lists all three.
         axes(s, 1, 0, 0);
         n->segments = {1, 1, 1};
     },
     "segments x: 2   y: 1   z: 1\n", nullptr},
    {"ShaderWrapsPast6", kNPcmdShader, false, [](NPstate*, NPnode* n) { n->shader = 6; }, "",
     [](const NPnode* n) { EXPECT_EQ(n->shader, 0); }},
    {"ShaderWrapsBelow0", kNPcmdShader, true, [](NPstate*, NPnode* n) { n->shader = 0; }, "",
     [](const NPnode* n) { EXPECT_EQ(n->shader, 6); }},
    {"GeometryWrapsPast16", kNPcmdGeometry, false, [](NPstate*, NPnode* n) { n->geometry = 16; }, "geometry: 0\n",
     nullptr},
    {"GeometryWrapsBelow0", kNPcmdGeometry, true, [](NPstate*, NPnode* n) { n->geometry = 0; }, "geometry: 16\n",
     nullptr},
    {"TopoDefaultOnARootIsThePin", kNPcmdTopo, false, [](NPstate*, NPnode* n) { n->topo = 5; }, "topo: 0 default\n",
     [](const NPnode* n) { EXPECT_EQ(n->geometry, 16); }},
    {"TopoCube", kNPcmdTopo, false, [](NPstate*, NPnode* n) { n->topo = 0; }, "topo: 1 cube\n",
     [](const NPnode* n) { EXPECT_EQ(n->geometry, 1); }},
    {"TopoSphere", kNPcmdTopo, false, [](NPstate*, NPnode* n) { n->topo = 1; }, "topo: 2 sphere\n",
     [](const NPnode* n) { EXPECT_EQ(n->geometry, 3); }},
    {"TopoTorus", kNPcmdTopo, false, [](NPstate*, NPnode* n) { n->topo = 2; }, "topo: 3 torus\n",
     [](const NPnode* n) { EXPECT_EQ(n->geometry, 7); }},
    {"TopoSkips4ToPin", kNPcmdTopo, false, [](NPstate*, NPnode* n) { n->topo = 3; }, "topo: 5 pin\n",
     [](const NPnode* n) {
         // 3 + 1 would be 4, which the step passes over, so both the topo and its matching
         // geometry are those of the pin.
         EXPECT_EQ(n->topo, 5);
         EXPECT_EQ(n->geometry, 16);
     }},
    {"TopoLoaded4StepsToDefault", kNPcmdTopo, false, [](NPstate*, NPnode* n) { n->topo = 4; }, "topo: 0 default\n",
     nullptr},
    {"TopoNegativeIsOther", kNPcmdTopo, false,
     [](NPstate*, NPnode* n) {
         // -3 steps to -2, which has no named topo. The line says other and the geometry must keep
         // the 9 set here.
         n->topo = -3;
         n->geometry = 9;
     },
     "topo: -2 other\n", [](const NPnode* n) { EXPECT_EQ(n->geometry, 9); }},
    {"FacetFrom0Is1", kNPcmdTopo, true, [](NPstate*, NPnode* n) { n->facet = 0; }, "facet: 1\n", nullptr},
    {"FacetFrom6WrapsTo1", kNPcmdTopo, true, [](NPstate*, NPnode* n) { n->facet = 6; }, "facet: 1\n", nullptr},
    {"RatioUpClampsAt1", kNPcmdRatio, false, [](NPstate*, NPnode* n) { n->ratio = 0.995f; }, "ratio: 1.000000\n",
     [](const NPnode* n) { EXPECT_EQ(n->ratio, 1.0f); }},
    {"RatioDownClampsAtTheSingleStep", kNPcmdRatio, true, [](NPstate*, NPnode* n) { n->ratio = 0.015f; },
     "ratio: 0.010000\n", [](const NPnode* n) { EXPECT_EQ(n->ratio, 0.01f); }},
    // 0.1f + 0.01f in single precision, stored before it is printed.
    {"RatioStepsInSinglePrecision", kNPcmdRatio, false, nullptr, "ratio: 0.110000\n",
     [](const NPnode* n) { EXPECT_EQ(n->ratio, 0.1f + 0.01f); }},
    {"LowerLimitOnlyZ", kNPcmdLimitLow, false,
     [](NPstate* s, NPnode* n) {
         // Only z is on, so one limit is taken from the node's position and the report line names
         // that axis alone.
         axes(s, 0, 0, 1);
         n->translate.z = 12.5f;
         n->trigger_lo = {0, 0, 0};
     },
     "Set Lower Limit z: 12.500000   \n",
     [](const NPnode* n) {
         // The trigger flag and the limit value are set as a pair for z, and neither is touched on
         // x.
         EXPECT_EQ(n->trigger_lo.z, 1);
         EXPECT_EQ(n->trigger_lo.x, 0);
         EXPECT_EQ(n->trigger_lo.y, 0);
         EXPECT_EQ(n->limit_lo.z, 12.5f);
         EXPECT_EQ(n->limit_lo.x, 0.0f);
     }},
    {"UpperLimitEveryAxis", kNPcmdLimitHigh, false,
     [](NPstate*, NPnode* n) {
         // The position is the source of the limits. These values are exact in binary, so the
         // printed digits and the stored floats can be compared without a tolerance.
         n->translate = {1.0f, -2.0f, 3.25f};
     },
     "Set Upper Limit x: 1.000000   y: -2.000000   z: 3.250000   \n",
     [](const NPnode* n) {
         EXPECT_EQ(n->trigger_hi.y, 1);
         EXPECT_EQ(n->limit_hi.y, -2.0f);
     }},
    {"UpperLimitOff", kNPcmdLimitHigh, true,
     [](NPstate*, NPnode* n) {
         n->trigger_hi = {1, 1, 1};
         n->limit_hi = {4.0f, 4.0f, 4.0f};
     },
     "Set Upper Limit OFF\n",
     [](const NPnode* n) {
         EXPECT_EQ(n->trigger_hi.x + n->trigger_hi.y + n->trigger_hi.z, 0);
         // Switching a limit off clears its triggers but keeps the stored value.
         EXPECT_EQ(n->limit_hi.x, 4.0f);
     }},
    {"ClearLimitsKeepsTheValues", kNPcmdLimitsClear, false,
     [](NPstate*, NPnode* n) {
         // Triggers are set on both the lower and upper side to show that one command clears the
         // two sets together.
         n->trigger_lo = {1, 1, 1};
         n->trigger_hi = {1, 0, 1};
         n->limit_lo.x = 2.0f;
     },
     "Clear Limits\n",
     [](const NPnode* n) {
         EXPECT_EQ(n->trigger_lo.z + n->trigger_hi.x + n->trigger_hi.z, 0);
         EXPECT_EQ(n->limit_lo.x, 2.0f);
     }},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NPpropertyCase& c, std::ostream* os) { *os << c.name; }

// Joins the command fixture, which supplies state, pin and run, with the row that googletest hands
// to each instance.
class NPpropertyTest : public NPcommandTest, public ::testing::WithParamInterface<NPpropertyCase> {};

TEST_P(NPpropertyTest, StepsTheActiveNode) {
    const NPpropertyCase& c = GetParam();
    NPnode* node = pin(nullptr);  // a pin root, now the active node
    // The command acts on the active node while the row edits and checks this pointer. If they
    // differed, the checks would look at a node the command never touched, so the test stops here.
    ASSERT_EQ(state->active_node, node);
    if (c.before) c.before(state, node);
    EXPECT_EQ(run(c.code, c.shift), c.printed);
    if (c.after) c.after(node);
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Cases, NPpropertyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Switching the lower limit off still reports OFF when the clear command has already put its
// triggers at 0.
TEST_F(NPcommandTest, ClearedLimitsThenShiftLowerPrintsOff) {
    NPnode* node = pin(nullptr);
    std::string printed = run(kNPcmdLimitsClear);
    printed += run(kNPcmdLimitLow, true);
    EXPECT_EQ(printed, "Clear Limits\nSet Lower Limit OFF\n");
    EXPECT_EQ(node->trigger_lo.x + node->trigger_lo.y + node->trigger_lo.z, 0);
}

// Topo 5 steps round to the default, whose geometry depends on the node's place in the tree: 7 for
// this child, against 16 for a root in the table above.
TEST_F(NPcommandTest, TopoOnAChildDefaultsToTheTorus) {
    NPnode* child = pin(pin(nullptr));
    // Set by hand because the command must act on the child and not on its parent.
    state->active_node = child;
    child->topo = 5;
    EXPECT_EQ(run(kNPcmdTopo), "topo: 0 default\n");
    EXPECT_EQ(child->geometry, 7);
}

// C++ remainders keep the sign of the dividend, so negative indices need a correction: -21 % 20 is
// -1, and adding 20 gives 19. An index of -20 must give 0 and not 20.
TEST(NPpalette, LookupWrapsAsATrueModulo) {
    const struct {
        int index, wrapped, r, g, b;
    } cases[] = {{0, 0, 50, 101, 101},   {5, 5, 152, 0, 255},      {19, 19, 255, 255, 255},
                 {20, 0, 50, 101, 101},  {23, 3, 0, 0, 255},       {-1, 19, 255, 255, 255},
                 {-20, 0, 50, 101, 101}, {-21, 19, 255, 255, 255}, {17, 17, 197, 82, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The lookup writes the wrapped index back through the pointer, so it works on a copy of
        // the constant row.
        int index = c.index;
        // The alpha of 44 must survive the lookup, and 1, 2, 3 match no row, so a lookup that
        // wrote no colour would fail.
        NPubyteRGBA color{1, 2, 3, 44};
        npPaletteLookup(&index, &color);
        EXPECT_EQ(index, c.wrapped);
        EXPECT_EQ(color.r, c.r);
        EXPECT_EQ(color.g, c.g);
        EXPECT_EQ(color.b, c.b);
        EXPECT_EQ(color.a, 44);
    }
}

}  // namespace

// Per-pass GL state tests: what npGlFrameState and npGlShadeState leave in the
// context for each display setting, and that a picking pass reads back the
// exact id colour whatever state the previous pass left.
#include <GL/gl.h>

#include <memory>

#include "app/gl_scene.h"
#include "gl/gl_fixture.h"

namespace {

// The context is shared by all tests and keeps its settings between them, while the NPstate is new
// for each. Tests therefore set whatever starting GL state their checks depend on.
class GlStateTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // With 2, npGlShadeState turns normalizing on and leaves the value alone, so the setting
        // does not change between passes.
        state->normalize_state = 2;
        state->shader_mode = 1;
        state->alpha_mode = 1;
        glViewport(0, 0, 256, 256);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // The colour at the centre of the back buffer.
    static void centre(GLubyte rgba[4]) { glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba); }

    // Must stay declared above state, which is initialised from it.
    std::unique_ptr<NPstate> owner{new NPstate{}};
    NPstate* state = owner.get();
};

TEST_F(GlStateTest, BlendingLightingAndDepthByAlphaModeAndPass) {
    struct Case {
        int alpha_mode;
        GLint src;
        GLint dst;
        bool blends;
    };
    // A factor of -1 means the pass must not touch it. Mode 5 gets the same factors as mode 1.
    const Case cases[] = {
        {0, -1, -1, false},  // factors left as they were
        {1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
        {2, GL_SRC_ALPHA, GL_DST_COLOR, true},
        {3, GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA, true},
        {5, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
    };
    // Picking runs second, so its first case follows a pass that left blending, lighting and
    // dithering on; they are off only if the picking pass turns them off itself.
    for (int pick = 0; pick <= 1; ++pick) {
        for (const Case& c : cases) {
            // No mode sets GL_ZERO for either factor, so reading it back proves the factors were
            // left alone, and a value from the previous case cannot pass for a new one.
            glBlendFunc(GL_ZERO, GL_ZERO);
            state->pick_pass = pick;
            state->alpha_mode = c.alpha_mode;
            npGlFrameState(state);
            SCOPED_TRACE(testing::Message() << "alpha_mode " << c.alpha_mode << " pick " << pick);
            EXPECT_EQ(glIsEnabled(GL_BLEND), c.blends && !pick);
            // The factors follow alpha_mode even when picking; only the enable bit differs.
            EXPECT_EQ(integer(GL_BLEND_SRC), c.src == -1 ? GL_ZERO : c.src);
            EXPECT_EQ(integer(GL_BLEND_DST), c.dst == -1 ? GL_ZERO : c.dst);
            EXPECT_EQ(glIsEnabled(GL_LIGHTING), !pick);
            EXPECT_EQ(glIsEnabled(GL_DITHER), !pick);
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
            EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
            EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
            EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
        }
    }
}

TEST_F(GlStateTest, LightsArePlacedUnderTheCurrentView) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL transforms a light's position by the model-view current when it is set. The shift of 10
    // turns x = -1500 into -1490 for light 0 and 1500 into 1510 for light 1.
    glTranslatef(10.0f, 0.0f, 0.0f);
    npGlFrameState(state);
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);  // eye coordinates
    EXPECT_FLOAT_EQ(position[0], -1490.0f);
    EXPECT_FLOAT_EQ(position[1], 1200.0f);
    EXPECT_FLOAT_EQ(position[2], -1800.0f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 1510.0f);
    GLfloat colour[4];
    glGetLightfv(GL_LIGHT1, GL_AMBIENT, colour);
    EXPECT_EQ(colour[0], 0.0f);
    // Light 1 starts out with a black diffuse colour in GL, unlike light 0, so white here shows it
    // was set.
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, colour);
    EXPECT_EQ(colour[0], 1.0f);
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, colour);
    EXPECT_EQ(colour[2], 1.0f);
    glLoadIdentity();
}

TEST_F(GlStateTest, ClearsToTheBackgroundAndToBlackWhenPicking) {
    state->background_color = {0.2f, 0.4f, 0.6f, 0.0f};
    GLubyte rgba[4];
    npGlFrameState(state);
    centre(rgba);
    // The pass does the clearing itself. 0.2 x 255 = 51, 0.4 gives 102 and 0.6 gives 153, with one
    // step allowed for rounding.
    EXPECT_NEAR(rgba[0], 51, 1);
    EXPECT_NEAR(rgba[1], 102, 1);
    EXPECT_NEAR(rgba[2], 153, 1);

    // The background colour stays set, so black can only come from the picking pass.
    state->pick_pass = 1;
    npGlFrameState(state);
    centre(rgba);
    EXPECT_EQ(rgba[0] | rgba[1] | rgba[2], 0);
}

TEST_F(GlStateTest, ShadeModelCullingAndNormalizeSteps) {
    struct Case {
        int shader_mode;
        GLint model;
    };
    for (const Case& c : {Case{1, GL_SMOOTH}, Case{0, GL_FLAT}, Case{2, GL_FLAT}}) {
        state->shader_mode = c.shader_mode;
        npGlShadeState(state);
        EXPECT_EQ(integer(GL_SHADE_MODEL), c.model) << "shader_mode " << c.shader_mode;
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    }

    struct Step {
        int before;
        bool on;
        int after;
    };
    // Only 2 switches normalizing on, and 1 moves on to 2 after a pass without it. Keep the 1 step
    // last: the extra pass after the loop starts from the 2 it leaves.
    const Step steps[] = {{0, false, 0}, {2, true, 2}, {7, false, 7}, {1, false, 2}};
    for (const Step& s : steps) {
        state->normalize_state = s.before;
        npGlShadeState(state);
        EXPECT_EQ(glIsEnabled(GL_NORMALIZE), s.on) << "normalize_state " << s.before;
        EXPECT_EQ(state->normalize_state, s.after) << "normalize_state " << s.before;
    }
    // 1 gave one pass without; the next pass has it on.
    npGlShadeState(state);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
}

// Regression: a picking pass after a lit, textured, blended pass must still
// read back the id colour to the bit, or a click selects the wrong node.
TEST_F(GlStateTest, PickingPassReadsBackExactIdColours) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Mid-grey would roughly halve every colour if texturing stayed on while picking.
    const GLubyte grey[4] = {128, 128, 128, 128};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    // The default minifying filter needs mipmaps; without this line the texture would be
    // incomplete, GL would ignore it, and the test could not notice texturing left on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);

    state->alpha_mode = 2;
    npGlFrameState(state);
    state->pick_pass = 1;
    npGlFrameState(state);
    npGlShadeState(state);

    // With both matrices at identity, the quad from -1 to 1 fills the viewport and so covers the
    // pixel that centre reads.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Ids are packed as red, green, blue from the high byte down: 255 is the last to fit in blue,
    // 256 is (0, 1, 0), 65793 is (1, 1, 1) and 262143 is (3, 255, 255).
    const int ids[] = {1, 7, 255, 256, 65793, 262143};
    for (int id : ids) {
        const GLubyte r = static_cast<GLubyte>(id >> 16);
        const GLubyte g = static_cast<GLubyte>((id >> 8) & 255);
        const GLubyte b = static_cast<GLubyte>(id & 255);
        // Every quad lies at the same depth and the test is GL_LESS, so without clearing depth
        // each quad after the first would be rejected.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4ub(r, g, b, 255);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        // Counter-clockwise, so the quad faces front and survives the culling npGlShadeState
        // enables.
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
        GLubyte rgba[4];
        centre(rgba);
        EXPECT_EQ((rgba[0] << 16) | (rgba[1] << 8) | rgba[2], id);
    }
    glDeleteTextures(1, &texture);
}

}  // namespace

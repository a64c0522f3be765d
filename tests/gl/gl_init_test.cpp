// GL set-up tests: the one-time material and texture state, and where the
// logo bitmap is found.
#include <GL/gl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/gl_scene.h"
#include "core/console_capture.h"
#include "gl/gl_fixture.h"

namespace {

namespace fs = std::filesystem;

// A 2 x 1 bitmap: rows of 8 bytes (6 of pixels, 2 of padding).
std::vector<char> smallBitmap() {
    // The first 54 bytes are the two headers, 14 for the file and 40 for the image. Values are
    // little-endian and here all below 256, so setting the low byte of each field is enough; the
    // rest stays zero.
    std::vector<char> b(54 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[2] = static_cast<char>(b.size());
    b[10] = 54;
    b[14] = 40;
    b[18] = 2;
    b[22] = 1;
    b[26] = 1;
    b[28] = 24;
    return b;
}

// Each test runs inside an empty "run" folder under a temporary base, so a logo is found only
// where the test puts one. The process id in the name keeps parallel runs apart.
class GlInitTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        base = fs::temp_directory_path() / ("quor_gl_init_" + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "run");
        previous = fs::current_path();
        fs::current_path(base / "run");
    }
    void TearDown() override {
        // Step out before deleting: the folder about to go is the current one, and the next SetUp
        // could not read a deleted working directory.
        fs::current_path(previous);
        fs::remove_all(base);
        glDeleteTextures(1, &scene.logo_texture);
        glDisable(GL_TEXTURE_2D);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void placeLogo(const fs::path& folder) {
        const std::vector<char> b = smallBitmap();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // npGlInit looks for it.
        std::ofstream(folder / kNPlogoFile, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    }

    // Asks about whichever texture is bound, so it relies on npGlInit leaving the logo bound. A
    // texture with no image reports 0.
    static GLint logoWidth() {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    }

    NPglScene scene{};
    fs::path base;
    fs::path previous;
};

TEST_F(GlInitTest, SetsMaterialAndLeavesTheLogoBound) {
    placeLogo(base / "run");
    glMatrixMode(GL_MODELVIEW);
    // Moves the matrix off identity, so the check of m[12] below shows that npGlInit resets it.
    glTranslatef(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(npCaptureStdout([&] { npGlInit(&scene); }), "");

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(scene.logo_texture, 0u);
    EXPECT_EQ(static_cast<GLuint>(bound), scene.logo_texture);
    EXPECT_EQ(logoWidth(), 2);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));

    GLint value = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &value);
    EXPECT_EQ(value, GL_AMBIENT_AND_DIFFUSE);
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &value);
    EXPECT_EQ(value, GL_FRONT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 4);

    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[12], 0.0f);  // identity
}

TEST_F(GlInitTest, FindsTheLogoInTheParentFolder) {
    placeLogo(base);
    npGlInit(&scene);
    EXPECT_EQ(logoWidth(), 2);
}

TEST_F(GlInitTest, WithoutALogoTheTextureStaysEmptyAndNothingIsPrinted) {
    EXPECT_EQ(npCaptureStdout([&] { npGlInit(&scene); }), "");
    EXPECT_NE(scene.logo_texture, 0u);
    EXPECT_EQ(logoWidth(), 0);
}

}  // namespace

// Texture library tests: the search of quormaps in a fresh context (names in
// load order, gaps, the closing lines), reloading in the same context, and
// images refused from their header before the decoder sees them.
#include <GL/gl.h>
#include <GL/freeglut.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/console_capture.h"
#include "gl/gl_fixture.h"
#include "io/textures.h"

namespace {

namespace fs = std::filesystem;

// 8 x 8 baseline JPEGs made with ImageMagick: a blue RGB square and a grey one.
constexpr unsigned char kNPblueJpeg[] = {
  0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01,
  0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43,
  0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
  0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12,
  0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x1e, 0x1d, 0x1a, 0x1c, 0x1c, 0x20,
  0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29,
  0x2c, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32,
  0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x09, 0x09,
  0x09, 0x0c, 0x0b, 0x0c, 0x18, 0x0d, 0x0d, 0x18, 0x32, 0x21, 0x1c, 0x21,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
  0x32, 0x32, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03,
  0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00,
  0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0xff, 0xc4, 0x00, 0x14, 0x10,
  0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x01, 0x01, 0x01,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x05, 0x06, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03,
  0x11, 0x00, 0x3f, 0x00, 0x05, 0x6a, 0x05, 0xff, 0xd9
};

constexpr unsigned char kNPgreyJpeg[] = {
  0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01,
  0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43,
  0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
  0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12,
  0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x1e, 0x1d, 0x1a, 0x1c, 0x1c, 0x20,
  0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29,
  0x2c, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32,
  0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08,
  0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x01, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00,
  0x1f, 0xff, 0xd9
};

using Bytes = std::vector<unsigned char>;

// The grey image with its frame header claiming another size.
Bytes greyJpegClaiming(int width, int height) {
    Bytes b(std::begin(kNPgreyJpeg), std::end(kNPgreyJpeg));
    for (size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = static_cast<unsigned char>(height >> 8);
            b[i + 6] = static_cast<unsigned char>(height);
            b[i + 7] = static_cast<unsigned char>(width >> 8);
            b[i + 8] = static_cast<unsigned char>(width);
            return b;
        }
    }
    ADD_FAILURE() << "no frame header";
    return b;
}

// Runs each test in its own folder, in a context of its own: texture names
// start at 1 only in a context nothing else has used.
class TexturesTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        folder = fs::temp_directory_path() / ("quor_textures_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
        window = glutCreateWindow("quor textures test");
        glutHideWindow();
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glutDestroyWindow(window);
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    void write(const std::string& name, const unsigned char* bytes, size_t count) {
        fs::create_directories(folder / "quormaps");
        std::ofstream(folder / "quormaps" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    }
    void write(const std::string& name, const Bytes& bytes) { write(name, bytes.data(), bytes.size()); }

    std::string load() {
        return npCaptureStdout([&] { npTexturesLoad(state); });
    }

    std::unique_ptr<NPstate> owner{new NPstate{}};
    NPstate* state = owner.get();
    fs::path folder;
    fs::path previous;
    int window = 0;
};

const std::string kThreeLoaded =
    "\nSearching For Textures\n"
    "Loaded textureID: 1\n"
    "Loaded textureID: 2\n"
    "Loaded textureID: 3\n"
    "Done Loading Textures\n\n";

TEST_F(TexturesTest, ImagesOneTwoAndFourGetNamesOneToThree) {
    write("map00001.jpg", kNPblueJpeg, sizeof kNPblueJpeg);
    write("map00002.jpg", kNPgreyJpeg, sizeof kNPgreyJpeg);
    write("map00004.jpg", kNPblueJpeg, sizeof kNPblueJpeg);
    write("map00257.jpg", kNPblueJpeg, sizeof kNPblueJpeg);  // past the last number
    write("map00003.jpg", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});

    EXPECT_EQ(load(), kThreeLoaded);
    EXPECT_EQ(state->texture_last, 3);
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, 3);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 8);

    // A reload in the same context replaces its own textures under the same
    // names, so nodes keep their maps.
    EXPECT_EQ(load(), kThreeLoaded);
    EXPECT_EQ(state->texture_last, 3);
    EXPECT_FALSE(glIsTexture(4));
}

// Regression: a pipe under an image's name blocked the start-up in its open.
TEST_F(TexturesTest, APipeOrFolderUnderAnImagesNameIsSkipped) {
    fs::create_directories(folder / "quormaps" / "map00002.jpg");
    ASSERT_EQ(mkfifo((folder / "quormaps" / "map00001.jpg").c_str(), 0600), 0);
    write("map00003.jpg", kNPblueJpeg, sizeof kNPblueJpeg);
    EXPECT_EQ(load(), "\nSearching For Textures\nLoaded textureID: 1\nDone Loading Textures\n\n");
}

TEST_F(TexturesTest, NoFolderMeansNoTextures) {
    EXPECT_EQ(load(), "\nSearching For Textures\nCould Not Find Textures\n\n");
    EXPECT_EQ(state->texture_last, 0);
}

// Regression: the bundled decoder allocates a gigabyte for a 32768 x 32768
// greyscale frame and overruns its buffer on crafted ones; such images are
// skipped from their header, each with one line, and the search goes on.
TEST_F(TexturesTest, ImagesTooLargeAreSkippedBeforeDecoding) {
    write("map00001.jpg", greyJpegClaiming(32768, 32768));
    write("map00002.jpg", kNPblueJpeg, sizeof kNPblueJpeg);
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);

    const std::string expected = "\nSearching For Textures\n"
                                 "Skipped texture quormaps/map00001.jpg: 32768x32768 is larger than " +
                                 std::to_string(max_size) +
                                 " pixels a side\n"
                                 "Loaded textureID: 1\n"
                                 "Done Loading Textures\n\n";
    EXPECT_EQ(load(), expected);
    EXPECT_EQ(state->texture_last, 1);
}

TEST_F(TexturesTest, ImagesPastTheBudgetAreSkipped) {
    write("map00001.jpg", kNPblueJpeg, sizeof kNPblueJpeg);  // 8 x 8 x 3 = 192 bytes
    write("map00002.jpg", kNPgreyJpeg, sizeof kNPgreyJpeg);  // 64 more would pass 200
    write("map00003.jpg", kNPgreyJpeg, sizeof kNPgreyJpeg);
    const std::string out = npCaptureStdout([&] { npTexturesLoad(state, 200); });
    EXPECT_EQ(out,
              "\nSearching For Textures\n"
              "Loaded textureID: 1\n"
              "Skipped texture quormaps/map00002.jpg: 8x8 is over the texture memory budget\n"
              "Skipped texture quormaps/map00003.jpg: 8x8 is over the texture memory budget\n"
              "Done Loading Textures\n\n");
}

}  // namespace

// Texture library tests: the search of quormaps in a fresh context (names in
// load order, gaps, the closing lines), once per context, and images refused
// from their header (too large, over the budget) before the decoder sees them.
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/console_capture.h"
#include "gl/gl_fixture.h"
#include "io/texture_budget.h"
#include "io/textures.h"

namespace {

namespace fs = std::filesystem;

// 8 x 8 baseline JPEGs made with ImageMagick: a blue RGB square and a grey one.
constexpr unsigned char kNPblueJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
    0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09, 0x09, 0x08,
    0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12, 0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f, 0x1e, 0x1d, 0x1a,
    0x1c, 0x1c, 0x20, 0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29, 0x2c, 0x30, 0x31, 0x34,
    0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x09,
    0x09, 0x09, 0x0c, 0x0b, 0x0c, 0x18, 0x0d, 0x0d, 0x18, 0x32, 0x21, 0x1c, 0x21, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32,
    0x32, 0x32, 0x32, 0x32, 0x32, 0x32, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x11, 0x00,
    0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x01, 0x01, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0xff, 0xc4, 0x00,
    0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xff, 0xda, 0x00, 0x0c, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x05, 0x6a, 0x05, 0xff, 0xd9};

constexpr unsigned char kNPgreyJpeg[] = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01,
    0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
    0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12, 0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f,
    0x1e, 0x1d, 0x1a, 0x1c, 0x1c, 0x20, 0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29,
    0x2c, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff,
    0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xff, 0xc4,
    0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0x1f, 0xff, 0xd9};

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

    // Regression: every switch of the window mode (Esc) decoded all maps
    // again. The same context keeps them: a second search does nothing.
    EXPECT_EQ(load(), "");
    EXPECT_EQ(state->texture_last, 3);
    EXPECT_FALSE(glIsTexture(4));

    // A new context gets its own, under the same names.
    const int second = glutCreateWindow("quor textures test, second context");
    glutHideWindow();
    EXPECT_EQ(load(), kThreeLoaded);
    EXPECT_EQ(load(), "");
    glutDestroyWindow(second);
    glutSetWindow(window);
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

    const std::string expected =
        "\nSearching For Textures\n"
        "Skipped texture quormaps/map00001.jpg: 32768x32768 is larger than " +
        std::to_string(max_size) +
        " pixels a side\n"
        "Loaded textureID: 1\n"
        "Done Loading Textures\n\n";
    EXPECT_EQ(load(), expected);
    EXPECT_EQ(state->texture_last, 1);
}

// Regression: a 16384 x 16384 greyscale map passed the budget as 256 MiB of
// decoded pixels and took about a gigabyte (a working copy, the compressed
// level, mipmaps) and many seconds; it is refused from its header alone.
TEST_F(TexturesTest, TheBudgetCountsWhatMakingATextureTakes) {
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (max_size < 16384) GTEST_SKIP() << "the GL takes no 16384-pixel textures";
    write("map00001.jpg", greyJpegClaiming(16384, 16384));
    write("map00002.jpg", kNPblueJpeg, sizeof kNPblueJpeg);
    EXPECT_EQ(load(),
              "\nSearching For Textures\n"
              "Skipped texture quormaps/map00001.jpg: 16384x16384 is over the texture memory budget\n"
              "Loaded textureID: 1\n"
              "Done Loading Textures\n\n");
}

// What earlier textures keep counts against the later ones.
TEST_F(TexturesTest, ImagesPastTheBudgetAreSkipped) {
    for (const char* name : {"map00001.jpg", "map00002.jpg", "map00003.jpg"})
        write(name, kNPgreyJpeg, sizeof kNPgreyJpeg);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const NPtextureCost grey =
        npTextureCost(8, 8, 1, extensions && std::strstr(extensions, "GL_EXT_texture_compression_s3tc"));
    // Room for making one map beside what one other keeps, not two others.
    const std::string out = npCaptureStdout([&] { npTexturesLoad(state, grey.kept + grey.peak); });
    EXPECT_EQ(out,
              "\nSearching For Textures\n"
              "Loaded textureID: 1\n"
              "Loaded textureID: 2\n"
              "Skipped texture quormaps/map00003.jpg: 8x8 is over the texture memory budget\n"
              "Done Loading Textures\n\n");
}

// A /proc/self/status figure in kB ("VmRSS", "VmHWM").
long statusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// The cost model against the process's real peak while a 2048 x 2048 map is
// made into a texture (the decoder, the uploader and the GL driver all
// allocate in this process): the model must not count less than that.
TEST_F(TexturesTest, TheCostModelCoversTheRealPeak) {
    fs::create_directories(folder / "quormaps");
    const std::string make = "convert -size 2048x2048 xc:gray +noise Random -quality 90 " +
                             (folder / "quormaps" / "map00001.jpg").string() + " 2>/dev/null";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const NPtextureCost cost =
        npTextureCost(2048, 2048, 3, extensions && std::strstr(extensions, "GL_EXT_texture_compression_s3tc"));
    const long before = statusKb("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";
    EXPECT_EQ(load(), "\nSearching For Textures\nLoaded textureID: 1\nDone Loading Textures\n\n");
    const int64_t peak = (int64_t{statusKb("VmHWM")} - before) * 1024;
    EXPECT_GE(cost.peak, peak) << "the model counts less than the real peak";
}

}  // namespace

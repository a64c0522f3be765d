// Logo loader tests: which bitmap headers npLogoLoad accepts, what reaches the
// texture, and that a crafted header is refused without GL reading past the
// bytes in the file.
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gl_scene.h"
#include "gl/gl_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

struct BmpFields {
    int32_t width = 3;
    int32_t height = 2;
    uint16_t bits = 24;
    uint16_t planes = 1;
    uint32_t offset = 54;
    int64_t size_field = -1;   // -1: row size x height + 54
    int64_t pixel_bytes = -1;  // bytes after the header; -1: as the size says
};

// A bitmap whose pixel bytes count up from 1, so the texture can be checked.
Bytes bitmap(const BmpFields& fields) {
    const int64_t row = (int64_t{fields.width} * 3 + 3) & ~int64_t{3};
    const int64_t size = fields.size_field >= 0 ? fields.size_field : row * fields.height + 54;
    const int64_t pixels = fields.pixel_bytes >= 0 ? fields.pixel_bytes : size - 54;
    Bytes b(54 + static_cast<size_t>(pixels), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<uint32_t>(size));
    put32(b, 10, fields.offset);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(fields.width));
    put32(b, 22, static_cast<uint32_t>(fields.height));
    b[26] = static_cast<unsigned char>(fields.planes);
    b[28] = static_cast<unsigned char>(fields.bits);
    for (int64_t i = 0; i < pixels; ++i) b[54 + static_cast<size_t>(i)] = static_cast<unsigned char>(i + 1);
    return b;
}

class LogoLoadTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        path = (std::filesystem::temp_directory_path() / ("quor_logo_" + std::to_string(getpid()) + ".bmp")).string();
    }
    void TearDown() override {
        glDeleteTextures(1, &texture);
        std::filesystem::remove(path);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    bool load(const Bytes& bytes) {
        FILE* file = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        return npLogoLoad(path.c_str());
    }

    static GLint levelWidth() {
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return width;
    }

    GLuint texture = 0;
    std::string path;
};

TEST_F(LogoLoadTest, ThreePixelRowsWithPaddingLoadInFileOrder) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // the loader must not depend on it
    ASSERT_TRUE(load(bitmap({})));
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(levelWidth(), 3);
    EXPECT_EQ(height, 2);

    // Rows of 12 bytes: 9 pixel bytes, 3 padding. Stored blue, green, red.
    GLubyte rgb[2 * 3 * 3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    const GLubyte first_row[] = {3, 2, 1, 6, 5, 4, 9, 8, 7};
    const GLubyte second_row[] = {15, 14, 13, 18, 17, 16, 21, 20, 19};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(rgb[i], first_row[i]) << i;
        EXPECT_EQ(rgb[9 + i], second_row[i]) << i;
    }
}

TEST_F(LogoLoadTest, RefusesHeadersThatFailACheck) {
    struct Case {
        const char* name;
        BmpFields fields;
    };
    BmpFields no_padding;
    no_padding.size_field = 3 * 3 * 2 + 54;
    no_padding.pixel_bytes = 24;
    BmpFields offset;
    offset.offset = 138;
    BmpFields bits32;
    bits32.bits = 32;
    BmpFields bits8;
    bits8.bits = 8;
    BmpFields planes;
    planes.planes = 2;
    BmpFields top_down;
    top_down.height = -2;
    top_down.size_field = 24 + 54;
    top_down.pixel_bytes = 24;
    BmpFields zero_width;
    zero_width.width = 0;
    BmpFields huge;  // claims 1.2 GB; the file holds a few bytes
    huge.width = 20000;
    huge.height = 20000;
    huge.pixel_bytes = 64;
    // 3 x width wraps 32 bits to a 4-byte row: a 32-bit size check passes
    // and GL would read 4 GB from a 58-byte buffer.
    BmpFields wrapping_row;
    wrapping_row.width = 1431655766;
    wrapping_row.height = 1;
    wrapping_row.size_field = 58;
    BmpFields short_file;  // the size field matches but the pixels are cut
    short_file.pixel_bytes = 10;
    BmpFields too_wide;
    too_wide.width = 1 << 20;
    too_wide.height = 1;

    const Case cases[] = {
        {"size field without the row padding", no_padding},
        {"pixel offset not 54", offset},
        {"32-bit", bits32},
        {"8-bit", bits8},
        {"two planes", planes},
        {"top-down", top_down},
        {"zero width", zero_width},
        {"huge claimed size", huge},
        {"row size wrapping 32 bits", wrapping_row},
        {"file shorter than its size field", short_file},
        {"wider than the largest texture", too_wide},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load(bitmap(c.fields))) << c.name;
        EXPECT_EQ(levelWidth(), 0) << c.name << ": the texture must stay empty";
    }

    Bytes signature = bitmap({});
    signature[1] = 'A';
    EXPECT_FALSE(load(signature));
    EXPECT_FALSE(load(Bytes(20, 'B')));
    EXPECT_FALSE(npLogoLoad("/nonexistent/quor/logo.bmp"));
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(npLogoLoad(path.c_str())) << "a pipe must be refused, not waited on";
}

}  // namespace

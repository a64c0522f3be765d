// Image header reader tests: dimensions from JPEG frame headers, PNG and BMP
// headers, and the frames and files it must refuse before any decoding; and
// the image file open that refuses what is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/image_file.h"
#include "io/image_size.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A JPEG head: SOI, an APP0 segment to skip, then a frame header.
Bytes jpeg(int marker, int precision, int height, int width, const std::vector<int>& sampling) {
    // The APP0 length of 6 counts its own two bytes and the four letters. The second 0xFF before
    // the marker is a fill byte, which JPEG allows, so the reader has to skip it to find the
    // frame.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J', 'F', 'I', 'F', 0xFF, 0xFF, static_cast<unsigned char>(marker)};
    // The length covers itself (2), precision (1), height (2), width (2) and the component count
    // (1), plus 3 bytes per component: 17 for three components.
    const int length = 8 + 3 * static_cast<int>(sampling.size());
    Bytes frame = {static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length),
                   static_cast<unsigned char>(precision),   static_cast<unsigned char>(height >> 8),
                   static_cast<unsigned char>(height),      static_cast<unsigned char>(width >> 8),
                   static_cast<unsigned char>(width),       static_cast<unsigned char>(sampling.size())};
    b.insert(b.end(), frame.begin(), frame.end());
    for (size_t i = 0; i < sampling.size(); ++i) {
        // Id, sampling factors and quantisation table. The sampling byte holds the horizontal
        // factor in its high half and the vertical one in its low half: 0x22 is 2 by 2.
        Bytes component = {static_cast<unsigned char>(i + 1), static_cast<unsigned char>(sampling[i]), 0};
        b.insert(b.end(), component.begin(), component.end());
    }
    return b;
}

Bytes png(unsigned width, unsigned height, int colour_type) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(v >> shift));
    b.push_back(8);
    b.push_back(static_cast<unsigned char>(colour_type));
    // Pads to the signature (8) and the whole IHDR chunk (25). The checksum stays zero, so the
    // good cases pass only while the reader does not verify it.
    b.resize(33, 0);
    return b;
}

Bytes bmp(int width, int height, int bits) {
    // 14 bytes of file header and 40 of info header. Fields not set below stay zero, the header
    // size among them, so the reader cannot depend on them.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        // The casts to unsigned make the shifts well defined for a negative height: -2 is stored
        // as FE FF FF FF, lowest byte first.
        b[18 + i] = static_cast<unsigned char>(static_cast<unsigned>(width) >> (8 * i));
        b[22 + i] = static_cast<unsigned char>(static_cast<unsigned>(height) >> (8 * i));
    }
    b[28] = static_cast<unsigned char>(bits);
    return b;
}

struct Case {
    const char* name;
    Bytes bytes;
    bool known;
    NPimageSize size;
};

TEST(ImageSize, ReadsHeadersAndRefusesWhatTheDecoderCannotTakeSafely) {
    // A negative BMP height means rows stored from the top and is returned as 2, not -2. Sampling
    // 3 beside 2 is refused because 3 is not a multiple of 2. A segment length of 1 is too short
    // even for the length field itself.
    const Case cases[] = {
        {"jpeg baseline 4:2:0", jpeg(0xC0, 8, 480, 640, {0x22, 0x11, 0x11}), true, {640, 480, 3}},
        {"jpeg progressive frame", jpeg(0xC2, 8, 16, 32, {0x11, 0x11, 0x11}), true, {32, 16, 3}},
        {"jpeg huge greyscale", jpeg(0xC0, 8, 32768, 32768, {0x11}), true, {32768, 32768, 1}},
        {"jpeg 12-bit", jpeg(0xC1, 12, 8, 8, {0x11}), false, {}},
        {"jpeg two components", jpeg(0xC0, 8, 8, 8, {0x11, 0x11}), false, {}},
        {"jpeg sampling 3 beside 2", jpeg(0xC0, 8, 8, 8, {0x32, 0x21, 0x11}), false, {}},
        {"jpeg sampling 0", jpeg(0xC0, 8, 8, 8, {0x01, 0x11, 0x11}), false, {}},
        {"jpeg height from DNL", jpeg(0xC0, 8, 0, 8, {0x11}), false, {}},
        {"jpeg cut in the frame", Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0}, false, {}},
        {"jpeg scan before frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, false, {}},
        {"jpeg bad segment length", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, false, {}},
        {"png rgba", png(300, 200, 6), true, {300, 200, 4}},
        {"png grey", png(5, 7, 0), true, {5, 7, 1}},
        {"png bad colour type", png(5, 7, 5), false, {}},
        {"png zero width", png(0, 7, 2), false, {}},
        {"bmp 24-bit top-down", bmp(3, -2, 24), true, {3, 2, 3}},
        {"bmp 32-bit", bmp(4, 4, 32), true, {4, 4, 4}},
        {"bmp zero width", bmp(0, 4, 24), false, {}},
        {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, false, {}},
        {"empty", Bytes{}, false, {}},
    };
    for (const Case& c : cases) {
        FILE* file = tmpfile();
        ASSERT_NE(file, nullptr);
        // The position is left behind the last byte written, so the reader must go to the start by
        // itself. C also requires such a move between writing and reading one stream.
        if (!c.bytes.empty()) fwrite(c.bytes.data(), 1, c.bytes.size(), file);
        NPimageSize size{};
        EXPECT_EQ(npImageSizeRead(file, &size), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(size.width, c.size.width) << c.name;
            EXPECT_EQ(size.height, c.size.height) << c.name;
            EXPECT_EQ(size.channels, c.size.channels) << c.name;
        }
        // The decoder reads the file from its start next.
        EXPECT_EQ(ftell(file), 0) << c.name;
        fclose(file);
    }
}

}  // namespace

namespace {

// Regression: a pipe under an image's name blocked the start-up in its open.
TEST(ImageFile, OpensRegularFilesOnlyAndNeverBlocks) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("quor_image_file_" + std::to_string(getpid()));
    // A folder left by an earlier run with the same process id would make mkfifo fail.
    fs::remove_all(folder);
    fs::create_directories(folder / "folder");
    std::ofstream(folder / "image.jpg") << "bytes";
    // Without a writer, a plain open of this pipe for reading waits forever, so a regression hangs
    // the test instead of failing it.
    ASSERT_EQ(mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);

    FILE* file = npImageFileOpen((folder / "image.jpg").c_str());
    ASSERT_NE(file, nullptr);
    // One byte more than is read, and zeroed, so the text ends properly for the comparison.
    char text[6] = {};
    EXPECT_EQ(fread(text, 1, 5, file), 5u);
    EXPECT_STREQ(text, "bytes");
    fclose(file);
    EXPECT_EQ(npImageFileOpen((folder / "pipe.jpg").c_str()), nullptr);
    EXPECT_EQ(npImageFileOpen((folder / "folder").c_str()), nullptr);
    EXPECT_EQ(npImageFileOpen((folder / "missing.jpg").c_str()), nullptr);
    fs::remove_all(folder);
}

}  // namespace

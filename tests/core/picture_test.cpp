// Pictures: eyes composed side by side, PNG files that read back as written,
// and writes that fail leaving nothing behind (or the old file untouched).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "io/picture.h"

namespace {

// Byte i is i * 7 + seed, cut to 8 bits: with seed 5 the bytes start 5, 12, 19, and byte 36 wraps
// from 257 to 1. Neighbouring bytes differ, so a shifted row or swapped channels show up, and two
// seeds give two different pictures.
NPpicture gradient(int width, int height, uint8_t seed) {
    NPpicture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 3))};
    for (size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] = static_cast<uint8_t>(i * 7 + seed);
    return p;
}

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = "/tmp/quor-picture-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    size_t entries() const {
        // Counts the direct entries, hidden ones included, so a temporary file left behind raises
        // the number whatever its name.
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }
    std::string folder;
};

TEST_F(PictureTest, EyesStandSideBySide) {
    const NPpicture eyes[2] = {gradient(3, 2, 0), gradient(3, 2, 100)};
    const NPpicture both = npPictureCompose(eyes, 2);
    // Both sizes are asserted before the loop, which would read past the end of a smaller picture.
    ASSERT_EQ(both.width, 6);
    ASSERT_EQ(both.height, 2);
    // x / 3 picks the eye and x % 3 the column in it: x = 4 is column 1 of the second eye.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 6; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(both.rgb[(row * 6 + x) * 3 + k], eyes[x / 3].rgb[(row * 3 + x % 3) * 3 + k]);
    EXPECT_EQ(npPictureCompose(eyes, 1).rgb, eyes[0].rgb);
    // Eyes of different widths cannot be joined, and the empty picture is how the caller learns of
    // it.
    const NPpicture mixed[2] = {gradient(3, 2, 0), gradient(2, 2, 0)};
    EXPECT_TRUE(npPictureCompose(mixed, 2).rgb.empty());
}

TEST_F(PictureTest, PngReadsBackAsWrittenAndSameBytesTwice) {
    const NPpicture picture = gradient(37, 11, 5);  // an odd width: rows not aligned to 4
    std::string error;
    ASSERT_TRUE(npPngWrite(folder + "/a.png", picture, &error)) << error;
    ASSERT_TRUE(npPngWrite(folder + "/b.png", picture, &error)) << error;
    NPpicture back;
    ASSERT_TRUE(npPngRead(folder + "/a.png", &back, &error)) << error;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.rgb, picture.rgb);
    auto bytes = [](const std::string& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    };
    EXPECT_EQ(bytes(folder + "/a.png"), bytes(folder + "/b.png"));  // no time stamp inside
    EXPECT_EQ(entries(), 2u);                                       // no temporary file left
}

TEST_F(PictureTest, FailedWritesLeaveNothingHalfWritten) {
    std::string error;
    // A folder that does not exist.
    EXPECT_FALSE(npPngWrite(folder + "/missing/x.png", gradient(4, 4, 0), &error));
    EXPECT_NE(error.find("cannot create a file in " + folder + "/missing"), std::string::npos) << error;

    // The target is a folder: rename fails after the whole file was written.
    const NPpicture old = gradient(4, 4, 1);
    // The name is taken by a folder, so the write gets as far as the rename. The one entry counted
    // below is that folder itself.
    std::filesystem::create_directory(folder + "/taken.png");
    EXPECT_FALSE(npPngWrite(folder + "/taken.png", old, &error));
    EXPECT_EQ(entries(), 1u) << "the temporary file stays behind";

    // A folder without write permission keeps its old picture (root ignores
    // permissions, so this part needs an ordinary user).
    ASSERT_TRUE(npPngWrite(folder + "/keep.png", old, &error)) << error;
    if (geteuid() != 0) {
        chmod(folder.c_str(), 0555);
        EXPECT_FALSE(npPngWrite(folder + "/keep.png", gradient(4, 4, 9), &error));
        // The permission comes back before the assertions below, since one that fails leaves the
        // test at once and TearDown could not empty the folder.
        chmod(folder.c_str(), 0755);
        NPpicture back;
        ASSERT_TRUE(npPngRead(folder + "/keep.png", &back, &error));
        EXPECT_EQ(back.rgb, old.rgb);
    }
    EXPECT_FALSE(npPngWrite(folder + "/empty.png", NPpicture{}, &error));
    EXPECT_EQ(error, "no picture to write");
}

TEST_F(PictureTest, NewNamesNeverReplaceAPicture) {
    std::string first, second, error;
    ASSERT_TRUE(npPngWriteNew(folder, "shot", gradient(2, 2, 0), &first, &error)) << error;
    ASSERT_TRUE(npPngWriteNew(folder, "shot", gradient(2, 2, 50), &second, &error)) << error;
    EXPECT_EQ(first, folder + "/shot.png");
    EXPECT_EQ(second, folder + "/shot-2.png");
    NPpicture back;
    ASSERT_TRUE(npPngRead(first, &back, &error));
    // Read after the second write: the first file must still hold the bytes of seed 0, not those
    // of seed 50.
    EXPECT_EQ(back.rgb, gradient(2, 2, 0).rgb);
    EXPECT_EQ(entries(), 2u);
}

TEST_F(PictureTest, ReadingWhatIsNoPngFails) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before it is read.
    std::ofstream(folder + "/text.png") << "not a picture";
    NPpicture back;
    std::string error;
    EXPECT_FALSE(npPngRead(folder + "/text.png", &back, &error));
    EXPECT_FALSE(npPngRead(folder + "/none.png", &back, &error));
}

}  // namespace

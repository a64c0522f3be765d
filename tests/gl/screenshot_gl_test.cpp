// Screenshot key under a real window: F12, then a frame drawn as the display
// callback draws it, writes a PNG whose pixels are exactly those a read-back
// of the same back buffer gives before the help is drawn over it, and only
// the frame after the key does.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "app/feature_keys.h"
#include "app/frame_pipeline.h"
#include "app/overlay.h"
#include "app/screenshot.h"
#include "gl/scene_gl_fixture.h"
#include "input/keymap.h"
#include "scene/node_store.h"

namespace {

constexpr int kSide = 256;

class ScreenshotGlTest : public SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneGlTest::SetUp());
        folder = "/tmp/quor-shot-gl-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        setenv(kNPscreenshotFolderVariable, folder.c_str(), 1);
    }
    void TearDown() override {
        unsetenv(kNPscreenshotFolderVariable);
        std::filesystem::remove_all(folder);
        SceneGlTest::TearDown();
    }
    std::vector<std::filesystem::path> shots() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) found.push_back(entry.path());
        return found;
    }
    std::string folder;
};

TEST_F(ScreenshotGlTest, PngHoldsTheFrameAsReadBack) {
    npCaptureStdout([&] {
        NPnode* pin = npNodeNew(state, nullptr, kNPnodePin);
        pin->color = {40, 200, 90, 255};
        npNodeNew(state, pin, kNPnodePin);
    });
    glDrawBuffer(GL_BACK);
    npProjectionSet(state, kSide, kSide);

    state->overlay.help_shown = 1;
    state->overlay.status_hidden = 1;  // it would show the frame rate and the file written
    auto readBack = [] {
        std::vector<GLubyte> rgb(kSide * kSide * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    };
    // The display callback's frame: scene, overlay, then npFrameDrawn.
    auto frameTo = [&](std::vector<GLubyte>* before_drawn) {
        npSceneRender(state);
        npOverlayDrawParts(state, kSide, kSide, npOverlayPartsNow(state));
        if (before_drawn) *before_drawn = readBack();
        npFrameDrawn(state, kSide, kSide);
    };

    // A frame without the key writes nothing.
    npCaptureStdout([&] { frameTo(nullptr); });
    EXPECT_TRUE(shots().empty());
    const std::vector<GLubyte> with_help = readBack();

    ASSERT_TRUE(npFeatureKeyEvent(state, 0, kNPkeyF12, kNPspecialDown));
    std::vector<GLubyte> frame;
    const std::string line = npCaptureStdout([&] {
        frameTo(&frame);
        npFrameDrawn(state, kSide, kSide);  // one key, one picture
    });
    // The help is on screen again once the picture is taken.
    EXPECT_EQ(readBack(), with_help);
    EXPECT_NE(frame, with_help) << "the picture holds the help";
    const auto written = shots();
    ASSERT_EQ(written.size(), 1u) << line;
    EXPECT_EQ(line, "Screenshot written: " + written[0].string() + " (256x256)\n");

    NPpicture picture;
    std::string error;
    ASSERT_TRUE(npPngRead(written[0].string(), &picture, &error)) << error;
    ASSERT_EQ(picture.width, kSide);
    ASSERT_EQ(picture.height, kSide);
    int lit = 0;
    for (int row = 0; row < kSide; ++row)
        for (int x = 0; x < kSide * 3; ++x) {
            // The picture's first row is the top of the frame, GL's the bottom.
            const GLubyte shown = frame[static_cast<size_t>((kSide - 1 - row) * kSide * 3 + x)];
            ASSERT_EQ(picture.rgb[static_cast<size_t>(row * kSide * 3 + x)], shown) << "row " << row << " byte " << x;
            lit += shown != 0;
        }
    EXPECT_GT(lit, 1000);  // the ground map and the pins, not an empty frame
}

}  // namespace

// Stereo modes on a real GL window: a scene of one bright pin drawn in each
// mode and read back (halves, rows, colour channels, each against the two
// one-eye frames), mode switching in a loop without GL errors or objects left
// behind, the mode and separation keys' lines, the separation on screen
// against the off-axis formulas, a UDP tracker on a loopback port moving the
// frustum, and clicks off centre picking the pin on the stereo path.
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "anim/node_update.h"
#include "app/feature_keys.h"
#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/pick_gl.h"
#include "app/startup.h"
#include "app/stereo_frame.h"
#include "app/stereo_path.h"
#include "core/console_capture.h"
#include "gl/gl_fixture.h"
#include "input/keymap.h"
#include "input/mouse.h"
#include "render/display_lists.h"
#include "scene/node_store.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"
#include "stereo/lib/tracker.h"
#include "stereo/model/head_pose.h"
#include "stereo/model/stereo_compose.h"

namespace {

constexpr int kSize = 256;  // the shared test window

struct Spot {
    int count = 0;
    double x = 0, y = 0;  // centroid, rows from the top
};

// The bright pixels of a rectangle of the frame (rows from the top).
Spot brightSpot(const NPrgbImage& image, int x0, int y0, int w, int h) {
    Spot s;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p = &image.rgb[(y * image.width + x) * 3];
            if (std::max({p[0], p[1], p[2]}) < 60) continue;
            ++s.count;
            s.x += x;
            s.y += y;
        }
    if (s.count) {
        s.x /= s.count;
        s.y /= s.count;
    }
    return s;
}

int maxDifference(const NPrgbImage& a, const NPrgbImage& b) {
    int worst = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) worst = std::max(worst, std::abs(a.rgb[i] - b.rgb[i]));
    return worst;
}

class StereoModesTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        folder_ = std::filesystem::temp_directory_path() / ("quor_stereo_modes_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        npCaptureStdout([&] { state_ = npStateNew(); });
        ASSERT_NE(state_, nullptr);
        if (npGeometryListBase() == 0) npDisplayListsBuild();
        npStereoRelease();  // a fresh head-tracking object starts the library anew
        StereoGl::options() = StereoOptions{};
        objects_before_ = ReferenceObject::liveObjects();
        int status = 1;
        npCaptureStdout([&] { status = npStereoStartup(); });
        ASSERT_EQ(status, 0);
        head_ = npHeadTrackingGet();
        npStereoReshape(kSize, kSize);
        sceneSet();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        head_ = npHeadTrackingGet();  // a test may have started anew
        npStereoFrameRelease(head_);
        delete head_->scene;
        head_->scene = nullptr;
        npStereoRelease();
        Log::close();
        EXPECT_EQ(ReferenceObject::liveObjects(), objects_before_);
        npStateFree(state_);
        std::filesystem::current_path(previous_folder_);
        std::filesystem::remove_all(folder_);
    }

    // One white pin at (x, 0, 0) on a black ground with the grid hidden,
    // seen level from 20 units south at the height of its head.
    void sceneSet(float x = 0.0f) {
        npCaptureStdout([&] { pin_ = npNodeNew(state_, nullptr, kNPnodePin); });
        pin_->translate = {x, 0, 0};
        pin_->color = {255, 255, 255, 255};
        state_->root_list[2]->hide = 1;
        state_->root_list[2]->texture_id = 0;  // no ground map
        state_->overlay.status_hidden = 1;     // no bright text beside the pin
        cameraSet();
    }

    // A click starts an orbit around the picked pin: every frame starts
    // from the same view again.
    void cameraSet() {
        NPnode* camera = state_->root_list[1];
        state_->active_camera = camera;
        state_->active_root_index = 1;
        state_->active_node = camera;
        camera->translate = {0, camera_y_, 4};
        camera->rotate = {90, 0, 0};
        camera->translate_rate = {0, 0, 0};
        camera->rotate_rate = {0, 0, 0};
        camera->proximity.x = 0;
        state_->orbit_glide = 0;
        npNodesUpdate(state_);
    }

    void modeSet(NPstereoMode mode) {
        head_->view.mode = mode;
        npStereoViewApply(head_);
    }

    // One frame of the stereo path in this mode, read back with rows from the top.
    NPrgbImage frame(NPstereoMode mode) {
        cameraSet();
        modeSet(mode);
        npStereoIdle();
        npStereoFrameDraw(head_);
        NPrgbImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 3)};
        std::vector<uint8_t> rows(kSize * kSize * 3);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        for (int y = 0; y < kSize; ++y)
            std::copy_n(&rows[(kSize - 1 - y) * kSize * 3], kSize * 3, &image.rgb[y * kSize * 3]);
        return image;
    }

    StereoFrustum* frustum() { return head_->stereo->viewport->getFrustum(); }

    NPstate* state_ = nullptr;
    NPheadTracking* head_ = nullptr;
    NPnode* pin_ = nullptr;
    float camera_y_ = -20.0f;
    int objects_before_ = 0;
    std::filesystem::path folder_, previous_folder_;
};

}  // namespace

TEST_F(StereoModesTest, EachModeDrawsTheEyesInItsHalvesRowsOrColourChannels) {
    const NPrgbImage left = frame(kNPstereoLeftEye);
    const NPrgbImage right = frame(kNPstereoRightEye);
    const NPrgbImage mono = frame(kNPstereoMono);
    const Spot l = brightSpot(left, 0, 0, kSize, kSize);
    const Spot r = brightSpot(right, 0, 0, kSize, kSize);
    const Spot m = brightSpot(mono, 0, 0, kSize, kSize);
    ASSERT_GT(l.count, 50);
    ASSERT_GT(r.count, 50);
    // The pin stands nearer than the screen: the eyes' images cross over.
    EXPECT_GT(l.x - r.x, 2.0) << "left eye at " << l.x << ", right eye at " << r.x;
    EXPECT_NEAR(m.x, (l.x + r.x) / 2, 0.6) << "mono sees from between the eyes";
    EXPECT_NEAR(l.y, r.y, 0.5);

    NPrgbImage expected;
    ASSERT_TRUE(npStereoCompose(kNPstereoAnaglyph, left, right, kSize, kSize, &expected));
    EXPECT_LE(maxDifference(frame(kNPstereoAnaglyph), expected), 3) << "left luminance in red, right in green and blue";
    // The left eye keeps the screen's even rows: the window's own when it sits on an even row.
    const bool even = glutGet(GLUT_WINDOW_Y) % 2 == 0;
    ASSERT_TRUE(npStereoCompose(kNPstereoRows, even ? left : right, even ? right : left, kSize, kSize, &expected));
    EXPECT_EQ(maxDifference(frame(kNPstereoRows), expected), 0) << "window at row " << glutGet(GLUT_WINDOW_Y);

    // Squeezed halves: each eye's image at half its width or height.
    const NPrgbImage sbs = frame(kNPstereoSideBySideHalf);
    const Spot sl = brightSpot(sbs, 0, 0, kSize / 2, kSize);
    const Spot sr = brightSpot(sbs, kSize / 2, 0, kSize / 2, kSize);
    EXPECT_NEAR(sl.x, l.x / 2, 1.0);
    EXPECT_NEAR(sr.x, kSize / 2 + r.x / 2, 1.0);
    EXPECT_NEAR(sl.y, l.y, 1.0);
    const NPrgbImage tb = frame(kNPstereoTopBottom);
    const Spot top = brightSpot(tb, 0, 0, kSize, kSize / 2);
    const Spot bottom = brightSpot(tb, 0, kSize / 2, kSize, kSize / 2);
    EXPECT_NEAR(top.x, l.x, 1.0);
    EXPECT_NEAR(bottom.x, r.x, 1.0);
    EXPECT_NEAR(top.y, l.y / 2, 1.0);
    EXPECT_NEAR(bottom.y, kSize / 2 + r.y / 2, 1.0);
    // Full width: each half is an image of its own aspect, still one per eye.
    const NPrgbImage full = frame(kNPstereoSideBySide);
    const Spot fl = brightSpot(full, 0, 0, kSize / 2, kSize);
    const Spot fr = brightSpot(full, kSize / 2, 0, kSize / 2, kSize);
    ASSERT_GT(fl.count, 20);
    ASSERT_GT(fr.count, 20);
    EXPECT_GT(fl.x - (fr.x - kSize / 2), 1.0);
    EXPECT_NEAR(fl.y, l.y, 1.0);

    // This display has no stereo buffers: the quad buffer is refused.
    const std::string line = npCaptureStdout([&] { EXPECT_FALSE(npStereoModeSet(state_, kNPstereoQuadBuffer)); });
    EXPECT_EQ(line, "Stereo mode quad buffer not offered by this display, skipped\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(StereoModesTest, SwitchingModesInALoopLeavesNoGlErrorAndNoObjectBehind) {
    GLint modelview = 0, projection = 0, attributes = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
    std::vector<GLuint> kept;
    std::string console;
    for (int round = 0; round < 3; ++round)
        for (int step = 0; step < kNPstereoModeCount - 1; ++step) {
            console += npCaptureStdout([&] { npStereoModeStep(state_, round == 1 ? -1 : 1); });
            npStereoIdle();
            npStereoFrameDraw(head_);
            if (head_->view.keep_texture) kept.push_back(head_->view.keep_texture);
            ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << npStereoModeKey(head_->view.mode);
        }
    EXPECT_EQ(head_->view.mode, kNPstereoMono) << "each round goes once around";
    EXPECT_FALSE(kept.empty());
    modeSet(kNPstereoMono);
    npStereoFrameDraw(head_);
    EXPECT_EQ(head_->view.keep_texture, 0u);
    for (GLuint name : kept) EXPECT_FALSE(glIsTexture(name)) << "texture " << name << " left behind";
    GLint now[3] = {};
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &now[0]);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &now[1]);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &now[2]);
    EXPECT_EQ(now[0], modelview);
    EXPECT_EQ(now[1], projection);
    EXPECT_EQ(now[2], attributes);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    // Each round passes over the missing quad buffer once.
    size_t skips = 0;
    for (size_t at = console.find("quad buffer not offered"); at != std::string::npos;
         at = console.find("quad buffer not offered", at + 1))
        ++skips;
    EXPECT_EQ(skips, 3u);
}

TEST_F(StereoModesTest, ModeAndSeparationKeysNameWhatTheyDidOnTheConsoleAndTheStatusLine) {
    auto press = [&](int modifiers, int key) {
        return npCaptureStdout([&] { EXPECT_TRUE(npFeatureKeyEvent(state_, modifiers, key, kNPspecialDown)); });
    };
    ASSERT_EQ(head_->view.mode, kNPstereoMono);
    EXPECT_EQ(press(0, kNPkeyF5),
              "Stereo mode quad buffer not offered by this display, skipped\n"
              "Stereo mode: anaglyph red/cyan (half colour)\n");
    EXPECT_STREQ(state_->status.text, "Stereo: anaglyph red/cyan (half colour)");
    EXPECT_EQ(press(0, kNPkeyF5), "Stereo mode: row-interlaced\n");
    EXPECT_EQ(press(kNPmodShift, kNPkeyF5), "Stereo mode: anaglyph red/cyan (half colour)\n");
    press(kNPmodShift, kNPkeyF5);
    EXPECT_EQ(press(kNPmodShift, kNPkeyF5), "Stereo mode: right eye only\n");

    // Separation: px at infinity = scale x 1 degree at 0.6 m over this screen's pixel pitch.
    const double pitch = 0.52 / glutGet(GLUT_SCREEN_WIDTH);
    const auto px = [&](double scale) {
        return std::to_string(std::lround(scale * 0.6 * std::tan(1 / 57.29578) / pitch));
    };
    EXPECT_EQ(press(0, kNPkeyF6), "Stereo separation: x1.50, " + px(1.5) + " px at infinity\n");
    EXPECT_STREQ(state_->status.text, ("Stereo separation x1.50 (" + px(1.5) + " px at infinity)").c_str());
    for (int i = 0; i < 6; ++i) press(kNPmodShift, kNPkeyF6);
    EXPECT_EQ(press(kNPmodShift, kNPkeyF6), "Stereo separation: x0.00, 0 px at infinity\n");
    EXPECT_EQ(frustum()->eyeSeparation(), 0.0f);
    float l[16], r[16];
    for (auto getter : {&StereoFrustum::getEyeViewMatrix, &StereoFrustum::getEyeProjectionMatrix}) {
        (frustum()->*getter)(kNPeyeLeft, l);
        (frustum()->*getter)(kNPeyeRight, r);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(l[i], r[i]) << "zero separation: identical eyes, element " << i;
    }
}

namespace {

// Window column of a point (metres, the default head's frame) for one eye.
double windowColumn(StereoFrustum* frustum, int eye, const float point[3], int image_width) {
    float v[16], p[16];
    frustum->getEyeViewMatrix(eye, v);
    frustum->getEyeProjectionMatrix(eye, p);
    double e[4] = {}, c[4] = {};
    const double in[4] = {point[0], point[1], point[2], 1};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k) e[row] += v[k * 4 + row] * in[k];
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k) c[row] += p[k * 4 + row] * e[k];
    return (c[0] / c[3] + 1) * 0.5 * image_width;
}

}  // namespace

// Off-axis viewing: a point at distance z shows the eyes' images
// s * (1 - D / z) apart on the screen; on screen that is the model's
// separation at infinity, nothing on the screen plane, half at twice D.
TEST_F(StereoModesTest, SeparationOnScreenMatchesTheOffAxisFormulasForEveryWindowSize) {
    const double pitch = 0.52 / glutGet(GLUT_SCREEN_WIDTH);
    const double expected_px = 0.6 * std::tan(1 / 57.29578) / pitch;
    struct Case {
        NPstereoMode mode;
        int width, height;
    };
    const Case cases[] = {{kNPstereoAnaglyph, 256, 256},
                          {kNPstereoAnaglyph, 640, 480},
                          {kNPstereoRows, 1200, 400},
                          {kNPstereoSideBySide, 640, 480}};
    for (const Case& c : cases) {
        head_->view.width = c.width;
        head_->view.height = c.height;
        modeSet(c.mode);
        const int image_width = c.mode == kNPstereoSideBySide ? c.width / 2 : c.width;
        const std::string name = std::string(npStereoModeKey(c.mode)) + " " + std::to_string(c.width);
        struct Depth {
            float z;
            double share;  // of the separation at infinity
        };
        for (const Depth& d : {Depth{-1.0e5f, 1.0}, Depth{-0.6f, 0.0}, Depth{-1.2f, 0.5}}) {
            const float point[3] = {0.05f, 0.02f, d.z};
            const double disparity = windowColumn(frustum(), kNPeyeRight, point, image_width) -
                                     windowColumn(frustum(), kNPeyeLeft, point, image_width);
            EXPECT_NEAR(disparity, d.share * expected_px, 0.01 * expected_px + 0.01) << name << " z " << d.z;
        }
    }
}

namespace {

// A UDP sender to a loopback port.
struct Sender {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    explicit Sender(int port) {
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Sender() { close(fd); }
    void send(const std::vector<unsigned char>& bytes) {
        ASSERT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }
};

std::vector<unsigned char> poseBytes(const NPheadPose& pose) {
    std::vector<unsigned char> bytes(kNPposeDatagramSize);
    npHeadPoseEncode(pose, bytes.data());
    return bytes;
}

}  // namespace

TEST_F(StereoModesTest, PosesSentToTheTrackerPortMoveTheFrustumAndBadOnesDoNot) {
    TrackerSystem* tracker = nullptr;
    for (int attempt = 0; attempt < 20 && (!tracker || !tracker->getDefaultHeadTarget()); ++attempt) {
        if (tracker) tracker->removeReference();
        const std::string source = "udp:" + std::to_string(20000 + (getpid() * 11 + attempt * 97) % 30000);
        npCaptureStdout([&] { tracker = new TrackerSystem(source.c_str()); });
    }
    ASSERT_NE(tracker->getDefaultHeadTarget(), nullptr);
    head_->stereo->tracker->removeReference();
    head_->stereo->tracker = tracker;
    Sender sender(tracker->udpPort());
    const float half = 0.5f * frustum()->eyeSeparation();
    float view[16];

    npStereoIdle();
    frustum()->getEyeViewMatrix(kNPeyeLeft, view);
    EXPECT_FLOAT_EQ(view[12], half) << "the default head until a pose comes";

    sender.send(poseBytes({10, -5, 20, 0, 0, 0}));
    npStereoIdle();
    frustum()->getEyeViewMatrix(kNPeyeLeft, view);
    EXPECT_FLOAT_EQ(view[12], -0.1f + half);
    EXPECT_FLOAT_EQ(view[13], 0.05f);
    EXPECT_FLOAT_EQ(view[14], -0.2f);
    const Spot moved = brightSpot(frame(kNPstereoMono), 0, 0, kSize, kSize);

    std::vector<unsigned char> longer = poseBytes({0, 0, 0, 0, 0, 0});
    longer.push_back(0);
    sender.send(std::vector<unsigned char>(longer.begin(), longer.end() - 2));
    sender.send(longer);
    sender.send(poseBytes({std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0}));
    sender.send(poseBytes({0, 0, -1e6, 0, 0, 0}));
    const std::string console = npCaptureStdout([] { npStereoIdle(); });
    EXPECT_NE(
        console.find("dropped 4 datagrams (2 of the wrong size, 1 not finite, 1 out of range), 4 since the start\n"),
        std::string::npos)
        << console;
    EXPECT_EQ(tracker->droppedCount(), 4);
    EXPECT_STREQ(state_->status.text, "Head tracker: 4 bad datagrams dropped");
    frustum()->getEyeViewMatrix(kNPeyeLeft, view);
    EXPECT_FLOAT_EQ(view[12], -0.1f + half) << "bad datagrams leave the pose";
    const Spot still = brightSpot(frame(kNPstereoMono), 0, 0, kSize, kSize);
    EXPECT_NEAR(still.x, moved.x, 0.01);
}

TEST_F(StereoModesTest, ClickOffCentrePicksThePinUnderTheCursorInEveryMode) {
    npCaptureStdout([&] { npNodeDelete(state_, pin_); });
    // Off to the right, nearer the screen plane, so that each eye still sees
    // the pin in its own image at the narrow full-width halves.
    camera_y_ = -40.0f;
    sceneSet(4.0f);
    struct Case {
        NPstereoMode mode;
        int x0, y0, w, h;  // where to look for the pin, rows from the top
    };
    const Case cases[] = {
        {kNPstereoMono, 0, 0, kSize, kSize},
        {kNPstereoLeftEye, 0, 0, kSize, kSize},
        {kNPstereoRightEye, 0, 0, kSize, kSize},
        {kNPstereoAnaglyph, 0, 0, kSize, kSize},
        {kNPstereoSideBySideHalf, kSize / 2, 0, kSize / 2, kSize},
        {kNPstereoSideBySide, kSize / 2, 0, kSize / 2, kSize},
        {kNPstereoTopBottom, 0, kSize / 2, kSize, kSize / 2},
    };
    for (const Case& c : cases) {
        const std::string name = npStereoModeKey(c.mode);
        const Spot spot = brightSpot(frame(c.mode), c.x0, c.y0, c.w, c.h);
        ASSERT_GT(spot.count, 10) << name;
        const int x = static_cast<int>(std::lround(spot.x));
        const int y = static_cast<int>(std::lround(spot.y));
        ASSERT_GT(x - c.x0, c.w * 0.55) << name << ": the pin must stand well off centre";
        npCaptureStdout([&] { npMouseButtonEvent(state_, 0, 0, x, y); });
        EXPECT_EQ(state_->picked_id, pin_->id) << name << " at " << x << "," << y;
        npCaptureStdout([&] { npMouseButtonEvent(state_, 0, 1, x, y); });
        // Empty ground beside it picks nothing.
        npCaptureStdout([&] { npMouseButtonEvent(state_, 0, 0, c.x0 + 2, c.y0 + 2); });
        EXPECT_EQ(state_->picked_id, 0) << name;
        npCaptureStdout([&] { npMouseButtonEvent(state_, 0, 1, c.x0 + 2, c.y0 + 2); });
        EXPECT_EQ(state_->pick_pass, 0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    }
    // Regression: the plain view's projection, which picking used on the
    // stereo path, misses the pin where the eye shows it.
    const Spot spot = brightSpot(frame(kNPstereoMono), 0, 0, kSize, kSize);
    EXPECT_EQ(npPickPass(state_, static_cast<int>(std::lround(spot.x)), static_cast<int>(std::lround(spot.y))), 0);
}

namespace {

struct NPenvironment {
    const char* mode;
    const char* display;
    const char* separation;
    bool anaglyph;
};

// The stereo view a start-up with these settings makes, and what it printed
// before the model's values.
std::string startWith(const NPenvironment& env, NPstereoView* view) {
    const auto put = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    put("QUOR_STEREO_MODE", env.mode);
    put("QUOR_STEREO_DISPLAY", env.display);
    put("QUOR_STEREO_SEPARATION", env.separation);
    delete npHeadTrackingGet()->scene;
    npStereoRelease();
    StereoGl::options().anaglyph = env.anaglyph;
    NPheadTracking* head = npHeadTrackingGet();
    npStereoInit(head);
    std::string console = npCaptureStdout([&] { npStereoContextNew(head); });
    *view = head->view;
    for (const char* name : {"QUOR_STEREO_MODE", "QUOR_STEREO_DISPLAY", "QUOR_STEREO_SEPARATION"}) unsetenv(name);
    StereoGl::options().anaglyph = false;
    return console.substr(0, console.find("StereoLevel"));
}

}  // namespace

TEST_F(StereoModesTest, SettingsChooseTheModeTheDisplayModelAndTheDepthAndBadValuesAreSaid) {
    struct Case {
        NPenvironment env;
        const char* lines;
        NPstereoMode mode;
        float width_m, scale;
    };
    const Case cases[] = {
        {{nullptr, nullptr, nullptr, false}, "", kNPstereoMono, 0.52f, 1.0f},
        {{nullptr, nullptr, nullptr, true}, "", kNPstereoAnaglyph, 0.52f, 1.0f},
        {{"top-bottom", "1.21 0.68 2.5 0.065", "0.5", true},
         "Stereo mode: top-bottom\n",
         kNPstereoTopBottom,
         1.21f,
         0.5f},
        {{"quad-buffer", nullptr, nullptr, false},
         "Stereo mode quad buffer not offered by this display, skipped\n",
         kNPstereoMono,
         0.52f,
         1.0f},
        {{"3d", "0.52 0.29", "7", true},
         "QUOR_STEREO_DISPLAY \"0.52 0.29\": expected four numbers in metres (screen width, height, viewer "
         "distance, eye separation); using 0.52 0.29 0.6 0.065\n"
         "QUOR_STEREO_SEPARATION \"7\": expected a scale from 0 to 6.21, using 1\n"
         "QUOR_STEREO_MODE \"3d\": not a mode (mono, quad-buffer, anaglyph, rows, side-by-side, side-by-side-half, "
         "top-bottom, left, right); using anaglyph\n",
         kNPstereoAnaglyph,
         0.52f,
         1.0f},
    };
    for (const Case& c : cases) {
        NPstereoView view;
        const std::string lines = startWith(c.env, &view);
        const std::string name = c.env.mode ? c.env.mode : "no mode";
        EXPECT_EQ(lines, c.lines) << name;
        EXPECT_EQ(view.mode, c.mode) << name;
        EXPECT_FLOAT_EQ(view.display.width_m, c.width_m) << name;
        EXPECT_FLOAT_EQ(view.separation_scale, c.scale) << name;
    }
    // The model's values follow the display model: 0.065 m over 2.5 m.
    npStereoRelease();
    setenv("QUOR_STEREO_DISPLAY", "1.21 0.68 2.5 0.065", 1);
    npStereoInit(npHeadTrackingGet());
    const std::string console = npCaptureStdout([&] { npStereoContextNew(npHeadTrackingGet()); });
    unsetenv("QUOR_STEREO_DISPLAY");
    EXPECT_NE(console.find("StereoLevel: 0.026000\n"), std::string::npos) << console;
}

// Pictures made without a window draw into a framebuffer object: every mode
// comes out there as the window shows it.
TEST_F(StereoModesTest, OffScreenFramesComeOutAsTheWindowShowsThem) {
    const NPstereoMode modes[] = {kNPstereoLeftEye,        kNPstereoRightEye,  kNPstereoMono,       kNPstereoAnaglyph,
                                  kNPstereoSideBySideHalf, kNPstereoTopBottom, kNPstereoSideBySide, kNPstereoRows};
    std::vector<NPrgbImage> shown;
    for (NPstereoMode mode : modes) shown.push_back(frame(mode));

    GLuint framebuffer = 0, colour = 0, depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    for (size_t i = 0; i < std::size(modes); ++i) {
        cameraSet();
        modeSet(modes[i]);
        npStereoIdle();
        npStereoFrameDraw(head_);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << npStereoModeKey(modes[i]);
        std::vector<uint8_t> rows(kSize * kSize * 3);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        NPrgbImage off{kSize, kSize, std::vector<uint8_t>(rows.size())};
        for (int y = 0; y < kSize; ++y)
            std::copy_n(&rows[(kSize - 1 - y) * kSize * 3], kSize * 3, &off.rgb[y * kSize * 3]);
        // The window's rows follow the screen's; a picture's start at its own top.
        if (modes[i] == kNPstereoRows) {
            ASSERT_TRUE(npStereoCompose(kNPstereoRows, shown[0], shown[1], kSize, kSize, &shown[i]));
        }
        EXPECT_LE(maxDifference(off, shown[i]), 3) << npStereoModeKey(modes[i]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &colour);
    glDeleteRenderbuffers(1, &depth);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    npStereoFrameRelease(head_);
}

namespace {

struct Box {
    int x0 = 1 << 30, x1 = -1;
};

// The columns of bright pixels in rows y0 to y1 (from the top) of columns x0 to x1.
Box brightColumns(const NPrgbImage& image, int x0, int x1, int y0, int y1) {
    Box box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &image.rgb[(y * image.width + x) * 3];
            if (std::max({p[0], p[1], p[2]}) < 150) continue;
            box.x0 = std::min(box.x0, x);
            box.x1 = std::max(box.x1, x);
        }
    return box;
}

}  // namespace

// The on-screen text is drawn in each eye's image: in a half, squeezed as
// that half's eye image is, so a television's stretch gives it back its shape.
TEST_F(StereoModesTest, OnScreenTextShowsInEveryEyesHalfAtItsPlace) {
    camera_y_ = -40.0f;  // the pin's foot stays above the status line
    state_->overlay.status_hidden = 0;
    npStatusPost(state_, "Stereo test");
    const int rows_from = kSize - 30;
    const Box mono = brightColumns(frame(kNPstereoMono), 0, kSize, rows_from, kSize);
    ASSERT_GE(mono.x1, mono.x0) << "the status line shows";
    const NPrgbImage halves = frame(kNPstereoSideBySideHalf);
    for (int half : {0, 1}) {
        const Box box = brightColumns(halves, half * kSize / 2, (half + 1) * kSize / 2, rows_from, kSize);
        EXPECT_NEAR(box.x0, half * kSize / 2 + mono.x0 / 2, 2) << "half " << half;
        EXPECT_NEAR(box.x1, half * kSize / 2 + mono.x1 / 2, 2) << "half " << half;
    }
}

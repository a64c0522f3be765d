// The stereo-display and head-tracking library: its log file, reference
// counting, the tracker's sources and the buffer object's eye routing on a
// real (mono) GL window.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "gl/gl_fixture.h"
#include "stereo/lib/common.h"
#include "stereo/lib/stereo_gl.h"
#include "stereo/lib/tracker.h"

namespace {

// Checks the stereo library through its public calls alone, each test building its own objects and
// letting them go with removeReference. The log is a process-wide singleton, so its tests run in a
// fixture that closes it afterwards. Windows and viewports are created only after
// StereoGl::initialize(0) has returned 0, and the buffer tests open the test window before that.
// Those paint each eye in a colour of its own, so one pixel read back tells which eye reached
// which channel.
std::vector<std::string> fileLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class StereoLogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Closed before the file is removed, and so that Log::get() is null again for the next
        // test. A test may already have closed it.
        Log::close();
        std::filesystem::remove(path_);
    }
    // Regression: both cases shared one fixed name, so under ctest -j one
    // removed the log while the other read it.
    std::filesystem::path path_ =
        std::filesystem::temp_directory_path() / ("quor_stereo_lib_test_" + std::to_string(getpid()) + ".log");
};

}  // namespace

TEST_F(StereoLogTest, OneLinePerEntryWithTimeAndEntryType) {
    // Level info has the highest number of the three (error 0, warning 1, info 2), so it lets all
    // the entries below through.
    Log::create(path_.c_str(), kEntryInfo);
    ASSERT_NE(Log::get(), nullptr);
    Log::get()->log(kEntryInfo, "HeadTracking startup.\n");
    // The inner newline must come out as a space and the trailing line ending must go, or one
    // entry would spread over several lines of the file.
    Log::get()->log(kEntryError, "Failed %d times:\nagain\r\n", 3);
    // An empty message still makes an entry. The pattern below wants a space after the type word
    // even then.
    Log::get()->log(kEntryWarning, "%s", "");
    const auto lines = fileLines(path_);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex entry(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} +(\d) (\w+) +(.*)$)");
    const char* expected[][3] = {
        {"2", "info", "HeadTracking startup."}, {"0", "error", "Failed 3 times: again"}, {"1", "warning", ""}};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, entry)) << lines[i];
        EXPECT_EQ(m[1], expected[i][0]);
        EXPECT_EQ(m[2], expected[i][1]);
        EXPECT_EQ(m[3], expected[i][2]);
    }
}

TEST_F(StereoLogTest, LevelFiltersAndClosedOrMissingLogDropsWrites) {
    Log::create(path_.c_str(), kEntryError);
    Log::get()->log(kEntryInfo, "dropped\n");
    Log::get()->log(kEntryError, "kept\n");
    Log::close();
    EXPECT_EQ(Log::get(), nullptr);
    Log::close();  // twice is harmless
    const auto lines = fileLines(path_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("kept"), std::string::npos);

    // A log that cannot be opened leaves get() null, so callers have to test the pointer before
    // they write.
    Log::create("/nonexistent-folder/HeadTracking.log", kEntryInfo);
    EXPECT_EQ(Log::get(), nullptr);
}

TEST(StereoReferences, WindowKeepsItsViewportUntilReleased) {
    ASSERT_EQ(StereoGl::initialize(0), 0);
    // Counted against a starting value, because objects of other tests in the same process may
    // still be alive.
    const int before = ReferenceObject::liveObjects();
    StereoWindow* window = StereoGl::createStereoWindow(0, 0, 1920, 1080, kStereoModeAuto);
    StereoViewport* viewport = StereoGl::createStereoViewport();
    ASSERT_TRUE(window && viewport);
    viewport->setup(1);
    window->attachViewport(viewport, -1);
    EXPECT_EQ(viewport->referenceCount(), 2);
    viewport->removeReference();  // the program's reference; the window still shows it
    EXPECT_EQ(ReferenceObject::liveObjects(), before + 2);
    window->resize(640, 480);
    // Width follows the window's aspect at a fixed height: 0.29 m x 640 / 480 = 0.387 m. The
    // product runs left to right in float; a bracketed 4 / 3 would be the integer 1.
    EXPECT_NEAR(viewport->getFrustum()->screenArea().width_m, 0.29f * 4 / 3, 1e-5f);
    // The window held the last reference to the viewport, so both objects go with this one call.
    window->removeReference();
    EXPECT_EQ(ReferenceObject::liveObjects(), before);
}

TEST(StereoTracker, HeadTargetOnlyFromAConfiguredSource) {
    struct Case {
        const char* source;
        bool head;
    };
    // Only the word fixed with exactly three finite numbers gives a target; too few, too many,
    // NaN, text or another kind of source give none.
    const Case cases[] = {
        {nullptr, false},         {"", false},         {"fixed 1 2", false},     {"fixed a b c", false},
        {"fixed 1 2 nan", false}, {"camera 1", false}, {"fixed 1 2 3 4", false}, {"fixed 0.1 -0.05 0.2", true}};
    for (const Case& c : cases) {
        auto* tracker = new TrackerSystem(c.source);
        TrackerTarget* head = tracker->getDefaultHeadTarget();
        EXPECT_EQ(head != nullptr, c.head) << (c.source ? c.source : "null");
        if (head) {
            Matrix4 pose = Matrix4::IDENTITY();
            EXPECT_TRUE(head->isEnabled());
            EXPECT_FALSE(head->getPose(pose)) << "no pose before the first capture";
            tracker->captureTargets();
            ASSERT_TRUE(head->getPose(pose));
            // Elements 12 to 14 hold the translation, as the matrices are laid out column by
            // column.
            EXPECT_FLOAT_EQ(pose.m[12], 0.1f);
            EXPECT_FLOAT_EQ(pose.m[13], -0.05f);
            EXPECT_FLOAT_EQ(pose.m[14], 0.2f);
        }
        tracker->removeReference();
    }
    // The program builds its tracker with no source: the environment may name one.
    setenv("QUOR_TRACKER_SOURCE", "fixed 0.1 -0.05 0.2", 1);
    auto* configured = new TrackerSystem(nullptr);
    // Cleared before the target is asked for, which shows that the constructor has already read
    // the variable, and keeps it from later tests.
    unsetenv("QUOR_TRACKER_SOURCE");
    EXPECT_NE(configured->getDefaultHeadTarget(), nullptr);
    configured->removeReference();
}

TEST(StereoFrustumTest, BadPosesNeverReachTheEyeMatrices) {
    ASSERT_EQ(StereoGl::initialize(0), 0);
    StereoViewport* viewport = StereoGl::createStereoViewport();
    EXPECT_EQ(viewport->getFrustum(), nullptr) << "no frustum before setup";
    viewport->setup(1);
    StereoFrustum* frustum = viewport->getFrustum();
    Matrix4 bad = Matrix4::IDENTITY();
    bad.m[12] = std::numeric_limits<float>::quiet_NaN();
    frustum->setHeadPose(bad, 0);
    float view[16], projection[16];
    for (int eye : {0, 1}) {
        frustum->getEyeViewMatrix(eye, view);
        frustum->getEyeProjectionMatrix(eye, projection);
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(view[i]) && std::isfinite(projection[i]));
    }
    // Read again because the loop left the right eye's matrix in view.
    frustum->getEyeViewMatrix(0, view);
    // Half the default eye separation of 0.065 m: the left eye sits that far to the left, so its
    // view matrix moves the world right by 0.0325.
    EXPECT_FLOAT_EQ(view[12], 0.0325f) << "a bad pose counts as the default head";
    // Mono set-up: both eyes at the head centre.
    viewport->setup(0);
    // The frustum is fetched again, so the test does not rely on setup keeping the earlier object.
    viewport->getFrustum()->getEyeViewMatrix(0, view);
    EXPECT_FLOAT_EQ(view[12], 0.0f);
    viewport->removeReference();
}

// --- Eye buffers on a real mono window ----------------------------------

namespace {

// Channels are int so that a failure message prints numbers, not characters.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Clears each eye to its own colour through the buffer object, the way the
// frame pass clears, and reads back what the viewer would see.
Rgb drawEyes(StereoBuffer* buffer) {
    // Grey matches none of the expected colours, so a channel that neither eye writes shows up in
    // the comparison.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    buffer->selectEyeBuffer(GL_BACK_LEFT);
    glClearColor(1, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The right eye comes second: its zero red would wipe out the left eye's 255 if the buffer did
    // not keep it from that channel. glClear obeys the colour mask, so clears are enough to show
    // this.
    buffer->selectEyeBuffer(GL_BACK_RIGHT);
    glClearColor(0, 0.75f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    buffer->endFrame();
    unsigned char pixel[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace

TEST(StereoBufferTest, MonoWindowShowsOneCorrectImageWithoutGlErrors) {
    npTestWindow();
    ASSERT_EQ(StereoGl::initialize(0), 0);
    // Starts as true so that a query that writes nothing fails the assertion.
    GLboolean stereo = GL_TRUE;
    glGetBooleanv(GL_STEREO, &stereo);
    ASSERT_FALSE(stereo) << "these cases need a mono window";
    // Empties the error queue, so that the checks below see only errors raised by these cases.
    while (glGetError() != GL_NO_ERROR) {
    }
    struct Case {
        StereoMode mode;
        StereoMode resolved;
        Rgb seen;
    };
    // Expected bytes are the clear colours times 255, rounded: 0.25 gives 63.75, so 64, and 0.75
    // gives 191.25, so 191.
    const Case cases[] = {
        {kStereoModeLeftEye, kStereoModeLeftEye, {255, 64, 64}},
        {kStereoModeAnaglyph, kStereoModeAnaglyph, {255, 191, 255}},  // red of the left, green and blue of the right
        {kStereoModeQuadBuffer, kStereoModeLeftEye, {255, 64, 64}},   // no right buffer: falls back
    };
    for (const Case& c : cases) {
        StereoWindow* window = StereoGl::createStereoWindow(0, 0, 1920, 1080, c.mode);
        const Rgb seen = drawEyes(window->getBuffer());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.mode;
        EXPECT_EQ(window->getBuffer()->mode(), c.resolved);
        EXPECT_EQ(seen, c.seen) << "mode " << c.mode << ": " << seen.r << " " << seen.g << " " << seen.b;
        // After the frame nothing stays masked, so a picking pass sees every channel.
        GLboolean mask[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
        window->removeReference();
    }
}

TEST(StereoBufferTest, RequestSwitchesAMonoWindowBetweenLeftEyeAndAnaglyph) {
    npTestWindow();
    ASSERT_EQ(StereoGl::initialize(0), 0);
    StereoWindow* window = StereoGl::createStereoWindow(0, 0, 1920, 1080, kStereoModeAuto);
    StereoBuffer* buffer = window->getBuffer();
    drawEyes(buffer);
    const StereoMode first = buffer->mode();
    // The automatic mode depends on a global option, so the test takes either start and derives
    // the rest from it.
    EXPECT_EQ(first, StereoGl::options().anaglyph ? kStereoModeAnaglyph : kStereoModeLeftEye);
    buffer->request();
    EXPECT_NE(buffer->mode(), first);
    // Drawn again to show that the switch changes the pixels too, not just the reported mode.
    EXPECT_EQ(drawEyes(buffer), (first == kStereoModeLeftEye ? Rgb{255, 191, 255} : Rgb{255, 64, 64}));
    buffer->request();
    EXPECT_EQ(buffer->mode(), first);
    EXPECT_EQ(buffer->requestCount(), 2);
    window->removeReference();
}

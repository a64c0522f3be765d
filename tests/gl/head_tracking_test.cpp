// Head tracking on a real GL window: the stereo start-up and its failure,
// library start once, the initial view, the per-eye matrix set-up and clear,
// the head pose, the window position, the stereo request and the reshape.
//
// Sections (in this order): start-up and its failure, library start, initial
// view, eye matrices, head pose, window position, stereo request, reshape,
// window lookup, the unseen eye.
#define GL_GLEXT_PROTOTYPES
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/startup.h"
#include "app/stereo_path.h"
#include "app/window.h"
#include "core/console_capture.h"
#include "gl/gl_fixture.h"
#include "gl/primitives_sent.h"
#include "scene/commands.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"
#include "stereo/lib/tracker.h"
#include "stereo/window_lookup.h"

namespace {

using Matrix = std::array<float, 16>;

// One parsed line of the log. The type is the number the line carries, not the word after it; in
// the sample line below, 2 goes with "info".
struct LogEntry {
    int type;
    std::string message;
};

// OpenGL hands matrices back column by column, so element 12, 13 and 14 are the x, y and z of the
// translation. The tests index by that layout.
Matrix glMatrix(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

// A stack holding only its base matrix has depth 1. The tests compare depths before and after
// drawing, so a push without its pop shows up as a difference.
int glDepth(GLenum which) {
    GLint depth = 0;
    glGetIntegerv(which, &depth);
    return depth;
}

// Column-major product a x b, which applies b to a point first and a second. Element 12 (c = 3,
// row = 0), for example, is a[0]b[12] + a[4]b[13] + a[8]b[14] + a[12]b[15]. This is the order in
// which OpenGL multiplies onto its current matrix.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// The tolerance is absolute, and a mismatch does not stop the test, so one run reports each
// element that is off.
void expectNear(const Matrix& a, const Matrix& b, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " element " << i;
}

// The log's entries as type and message ("2026-... 2 info     text").
std::vector<LogEntry> logEntries() {
    std::vector<LogEntry> entries;
    // The name is relative, so this reads the log in the test's own folder. A file that cannot be
    // opened gives an empty list, not a failure.
    std::ifstream in("HeadTracking.log");
    for (std::string line; std::getline(in, line);) {
        // The search starts at column 23 to get past the date and time, whose own digits and space
        // would otherwise be taken for the type.
        const size_t type_at = line.find_first_not_of(' ', 23);
        // From the type, the first space ends the number and the next one ends the level word; the
        // message starts at the first non-blank after that. In "2 info     text" this steps over
        // "2", then "info", then the padding.
        const size_t message_at = line.find_first_not_of(' ', line.find(' ', line.find(' ', type_at) + 1));
        entries.push_back(
            {std::stoi(line.substr(type_at)), message_at == std::string::npos ? "" : line.substr(message_at)});
    }
    return entries;
}

// Each test runs in a folder of its own (the log is written to the working
// directory) with a published state record and a fresh stereo library state.
class HeadTrackingTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // The process id keeps test processes that run at the same time from sharing one log file.
        folder_ = std::filesystem::temp_directory_path() / ("quor_head_tracking_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        state_ = npStateGet();
        // A state left by an earlier test is used again, since TearDown does not release it. Only
        // the first test has to make one.
        if (!state_) npCaptureStdout([&] { state_ = npStateNew(); });
        ASSERT_NE(state_, nullptr);
        npStereoRelease();  // a fresh head-tracking object starts the library anew
        StereoGl::options() = StereoOptions{};
        // Counted after the release above, so objects dropped there are not part of the baseline
        // that TearDown and the failed-start test compare with.
        objects_before_ = ReferenceObject::liveObjects();
    }
    // The order matters. The scene and the stereo objects go first, so that the live count can be
    // checked; the log is closed and the old working directory restored before the folder is
    // deleted.
    void TearDown() override {
        NPheadTracking* head = npHeadTrackingGet();
        delete head->scene;
        head->scene = nullptr;
        npStereoRelease();
        Log::close();
        EXPECT_EQ(ReferenceObject::liveObjects(), objects_before_) << "stereo objects left behind";
        std::filesystem::current_path(previous_folder_);
        std::filesystem::remove_all(folder_);
    }
    // Start-up with its console output; fails the test if it fails.
    NPheadTracking* startUp() {
        // Starts at a value that is not the expected one, so the check cannot pass unless start-up
        // really sets it.
        int status = 1;
        console_ = npCaptureStdout([&] { status = npStereoStartup(); });
        EXPECT_EQ(status, 0);
        // Fetched after start-up, because the head-tracking object from before it may have been
        // replaced.
        return npHeadTrackingGet();
    }

    NPstate* state_ = nullptr;
    std::string console_;
    int objects_before_ = 0;
    std::filesystem::path folder_, previous_folder_;
};

}  // namespace

TEST_F(HeadTrackingTest, StartUpPrintsTheModelValuesAndDrawsBothEyesInBalance) {
    NPheadTracking* head = startUp();
    EXPECT_EQ(console_, "StereoLevel: 0.108333\nparallax: 242.068954\n");
    ASSERT_NE(head->scene, nullptr);
    ASSERT_NE(head->stereo, nullptr);
    // The display record puts the first view 0.6 in front of the origin, y up.
    const Matrix view = glMatrix(GL_MODELVIEW_MATRIX);
    // The view matrix moves the world opposite to the eye: an eye at z = 0.6 gives a z translation
    // of -0.6.
    EXPECT_NEAR(view[14], -0.6f, 1e-6f);
    EXPECT_NEAR(view[5], 1.0f, 1e-6f);

    // Empties errors left by start-up, so the check after the loop speaks for the three frames
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    const int modelview_depth = glDepth(GL_MODELVIEW_STACK_DEPTH);
    const int projection_depth = glDepth(GL_PROJECTION_STACK_DEPTH);
    for (int frame = 0; frame < 3; ++frame) {
        npStereoIdle();
        npStereoDisplay();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(glDepth(GL_MODELVIEW_STACK_DEPTH), modelview_depth);
    EXPECT_EQ(glDepth(GL_PROJECTION_STACK_DEPTH), projection_depth);
    EXPECT_FALSE(head->stereo->eye_configured);
    // In normal running the log holds the start-up line alone.
    const auto entries = logEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, 2);
    EXPECT_EQ(entries[0].message, "HeadTracking startup.");
}

TEST_F(HeadTrackingTest, FailedStartEndsWithStatusMinusOneReleasedObjectsAndOnlyLogLines) {
    struct Case {
        const char* name;
        bool fail_initialize, fail_window;
        std::vector<LogEntry> log;
    };
    const Case cases[] = {
        {"library start fails",
         true,
         false,
         {{2, "HeadTracking startup."},
          {0, "Failed to synchronize the left and right frame."},
          {2, "Error synchronizing eyes."}}},
        // The tracker system and viewport were made before the window failed.
        {"no stereo window", false, true, {{2, "HeadTracking startup."}, {2, "Error initializing stereo window."}}},
    };
    for (const Case& c : cases) {
        // Both switches are written in each round, so the failure of the first case does not carry
        // over into the second.
        StereoGl::options().fail_initialize = c.fail_initialize;
        StereoGl::options().fail_window = c.fail_window;
        int status = 0;
        const std::string console = npCaptureStdout([&] { status = npStereoStartup(); });
        EXPECT_EQ(status, -1) << c.name;
        EXPECT_EQ(console, "") << c.name;
        EXPECT_EQ(Log::get(), nullptr) << c.name << ": the log is closed";
        EXPECT_EQ(ReferenceObject::liveObjects(), objects_before_) << c.name << ": stereo objects released";
        EXPECT_EQ(npHeadTrackingGet()->stereo, nullptr) << c.name << ": the old head-tracking object is gone";
        const auto entries = logEntries();
        // The sizes also show that each start begins a new log: the first case leaves three lines,
        // yet the second expects two, not five.
        ASSERT_EQ(entries.size(), c.log.size()) << c.name;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].type, c.log[i].type) << c.name << " " << i;
            EXPECT_EQ(entries[i].message, c.log[i].message) << c.name << " " << i;
        }
    }
}

TEST_F(HeadTrackingTest, SecondInitReturnsOneWithoutCallingTheLibrary) {
    // npStereoInit is called here without npStereoStartup, so the test opens the log itself;
    // otherwise the failure at the end would have nowhere to be recorded.
    Log::create("HeadTracking.log", kEntryInfo);
    EXPECT_EQ(npStereoInit(npHeadTrackingGet()), 1);
    // The library would fail now; a second start must not ask it.
    StereoGl::options().fail_initialize = true;
    EXPECT_EQ(npStereoInit(npHeadTrackingGet()), 1);
    EXPECT_TRUE(logEntries().empty());
    npStereoRelease();
    // After the release the library is asked again and now fails. Here 1 means success and 0
    // failure, unlike npStereoStartup, which returns 0 and -1.
    EXPECT_EQ(npStereoInit(npHeadTrackingGet()), 0);
    ASSERT_EQ(logEntries().size(), 1u);
    EXPECT_EQ(logEntries()[0].type, 0);
}

TEST_F(HeadTrackingTest, InitialViewFromTheDisplayRecordOrFromTwentyUp) {
    struct Case {
        bool display_record;
        float view[9];
    };
    const Case cases[] = {
        {true, {0, 0, 0.6f, 0, 0, 0, 0, 1, 0}},
        {false, {0, 0, 20, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Set before the library starts. The release at the end of each round makes the next
        // npStereoInit start it again with the new setting.
        StereoGl::options().display_record = c.display_record;
        ASSERT_EQ(npStereoInit(npHeadTrackingGet()), 1);
        NPheadTracking* head = npHeadTrackingGet();
        npCaptureStdout([&] { ASSERT_EQ(npStereoContextNew(head), 1); });
        float view[9];
        npInitialViewGet(head, view);
        for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(view[i], c.view[i]) << "record " << c.display_record << " " << i;
        npStereoRelease();
    }
}

TEST_F(HeadTrackingTest, EyeSetupLoadsTheEyeMatricesAndClearRestoresThem) {
    NPheadTracking* head = startUp();
    NPstereoContext* stereo = head->stereo;
    npStereoReshape(640, 480);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // An off-centre, tilted camera. With the identity, a product taken in the wrong order would
    // give the same matrix and go unnoticed.
    gluLookAt(-0.27, -0.25, 0.09, 0.5, 0.1, 0.05, 0, 0, 1);
    const Matrix camera = glMatrix(GL_MODELVIEW_MATRIX);
    const Matrix projection = glMatrix(GL_PROJECTION_MATRIX);
    StereoFrustum* frustum = stereo->viewport->getFrustum();

    Matrix eye_projection[2];
    for (int eye : {0, 1}) {
        npEyeSetup(stereo, eye);
        EXPECT_TRUE(stereo->eye_configured);
        Matrix v{}, p{};
        frustum->getEyeViewMatrix(eye, v.data());
        frustum->getEyeProjectionMatrix(eye, p.data());
        expectNear(glMatrix(GL_MODELVIEW_MATRIX), multiply(v, camera), "eye model-view");
        // Read while the eye is still set up, since npEyeClear puts the window's own projection
        // back.
        eye_projection[eye] = glMatrix(GL_PROJECTION_MATRIX);
        expectNear(eye_projection[eye], p, "eye projection");
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << "the matrix mode is kept";
        npEyeClear(stereo);
        expectNear(glMatrix(GL_MODELVIEW_MATRIX), camera, "model-view after the clear");
        expectNear(glMatrix(GL_PROJECTION_MATRIX), projection, "projection after the clear");
    }
    // Head at the default position: mirrored, finite, and following the 4:3 window.
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(eye_projection[0][i]));
        // Element 8 is the sideways shift of the frustum, (right + left) / (right - left). It has
        // opposite signs for the two eyes; the other elements must match.
        EXPECT_FLOAT_EQ(eye_projection[0][i], (i == 8 ? -1 : 1) * eye_projection[1][i]) << i;
    }
    // Element 0 is 2n / width and element 5 is 2n / height of the near plane, so their quotient is
    // width / height: 640 / 480 = 4 / 3.
    EXPECT_NEAR(eye_projection[0][5] / eye_projection[0][0], 4.0f / 3.0f, 1e-4f);
    EXPECT_TRUE(logEntries().size() == 1u) << "in order: no mismatch lines";
}

TEST_F(HeadTrackingTest, OutOfOrderEyesLogMismatchesAndStillBalanceTheStacks) {
    NPheadTracking* head = startUp();
    NPstereoContext* stereo = head->stereo;
    const int modelview_depth = glDepth(GL_MODELVIEW_STACK_DEPTH);
    const int projection_depth = glDepth(GL_PROJECTION_STACK_DEPTH);

    // An eye left configured: the display says so before its first eye.
    stereo->eye_configured = true;
    npStereoDisplay();
    // Two set-ups, two clears: the second clear has no eye to clear.
    npEyeSetup(stereo, 0);
    npEyeSetup(stereo, 1);
    npEyeClear(stereo);
    // The flag is already off here, but one of the two pushed matrix pairs is still on the stacks.
    // The clear has to pop it even while it logs the mismatch.
    npEyeClear(stereo);
    EXPECT_EQ(glDepth(GL_MODELVIEW_STACK_DEPTH), modelview_depth);
    EXPECT_EQ(glDepth(GL_PROJECTION_STACK_DEPTH), projection_depth);

    const auto entries = logEntries();
    // One line from start-up, one from the display and one from the second clear. The second
    // set-up in a row adds none.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].type, 0);
    EXPECT_EQ(entries[1].message, "Mismatched stereo eye setup: existing eye already configured");
    EXPECT_EQ(entries[2].type, 0);
    EXPECT_EQ(entries[2].message, "Mismatched stereo eye setup: trying to clear nonexistent eye configuration");
}

TEST_F(HeadTrackingTest, WithoutAHeadTargetEveryIdleHandsTheIdentityPose) {
    NPheadTracking* head = startUp();
    StereoFrustum* frustum = head->stereo->viewport->getFrustum();
    Matrix4 moved = Matrix4::IDENTITY();
    moved.m[12] = 0.3f;
    // Puts in a pose that is not the identity, so the loop shows that idle overwrites it. The
    // count is read afterwards because this call may raise it too.
    frustum->setHeadPose(moved, 0);
    const int updates = frustum->headPoseUpdates();
    for (int idle = 1; idle <= 3; ++idle) {
        npStereoIdle();
        EXPECT_EQ(frustum->headPoseUpdates(), updates + idle);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(frustum->headPose().m[i], Matrix4::IDENTITY().m[i]) << i;
    }
    // A configured source moves the head, and the eyes with it.
    head->stereo->tracker->removeReference();
    head->stereo->tracker = new TrackerSystem("fixed 0.1 0 0");
    npHeadPoseUpdate(head->stereo);
    float view[16];
    frustum->getEyeViewMatrix(0, view);
    // A head moved 0.1 to the right shifts the view by -0.1, and the left eye, half the separation
    // further left, adds that half back. With a separation of 0.06 this gives -0.1 + 0.03 = -0.07.
    EXPECT_FLOAT_EQ(view[12], -0.1f + 0.5f * frustum->eyeSeparation());
}

TEST_F(HeadTrackingTest, StereoWindowFollowsOnlyWhenBothCoordinatesDiffer) {
    NPheadTracking* head = startUp();
    StereoWindow* window = head->stereo->window;
    struct Case {
        int x, y;
        int expect_x, expect_y;
    };
    // From (0, 0): a move along one axis alone is not passed on.
    const Case cases[] = {{40, 0, 0, 0},    {0, 40, 0, 0},    {0, 0, 0, 0},
                          {40, 30, 40, 30}, {40, 90, 40, 30}, {-5, 7, -5, 7}};
    // The position carries over from case to case, and the comparison is with where the window is,
    // not with the last request: (0, 40) differs from (40, 0) on both axes but still leaves the
    // window at (0, 0). Likewise (40, 90) shares x = 40 with the window and is dropped.
    for (const Case& c : cases) {
        npStereoWindowFollow(head->stereo, c.x, c.y);
        EXPECT_EQ(window->getXPosition(), c.expect_x) << c.x << "," << c.y;
        EXPECT_EQ(window->getYPosition(), c.expect_y) << c.x << "," << c.y;
    }
}

TEST_F(HeadTrackingTest, StereoRequestConsumedOncePerCommandAndLeftSetOnThePlainPath) {
    NPheadTracking* head = startUp();
    StereoBuffer* buffer = head->stereo->window->getBuffer();
    npCommand(state_, kNPcmdStereoRequest);
    // The command only raises the flag; the buffer hears of it when the next stereo display runs
    // and lowers the flag again.
    ASSERT_EQ(state_->stereo_request, 1);
    npStereoDisplay();
    EXPECT_EQ(state_->stereo_request, 0);
    EXPECT_EQ(buffer->requestCount(), 1);
    npStereoDisplay();
    EXPECT_EQ(buffer->requestCount(), 1) << "not again until the command is given again";
    npCommand(state_, kNPcmdStereoRequest);
    npStereoDisplay();
    EXPECT_EQ(buffer->requestCount(), 2);

    // The first full-screen toggle leaves the stereo path for good.
    state_->full_screen = 1;
    const std::string console = npCaptureStdout([] { npFullScreenToggle(); });
    EXPECT_NE(console.find("Exit FullScreen\n"), std::string::npos);
    npCommand(state_, kNPcmdStereoRequest);
    npCaptureStdout([] {
        npIdle();
        npDisplay();
    });
    EXPECT_EQ(state_->stereo_request, 1);
    EXPECT_EQ(buffer->requestCount(), 2);
}

TEST_F(HeadTrackingTest, ReshapeToNoHeightKeepsEveryMatrixFinite) {
    NPheadTracking* head = startUp();
    npStereoReshape(640, 480);
    const Matrix good = glMatrix(GL_PROJECTION_MATRIX);
    // Dividing by a zero height would put infinities or NaNs in the projection, and a negative
    // size given to glViewport raises GL_INVALID_VALUE, which the error check at the end would
    // catch.
    for (auto [width, height] : {std::pair{640, 0}, {0, 0}, {-3, -4}}) {
        npStereoReshape(width, height);
        const Matrix now = glMatrix(GL_PROJECTION_MATRIX);
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(now[i])) << width << "x" << height;
        expectNear(now, good, "projection keeps the last aspect");
        for (int eye : {0, 1}) {
            Matrix p{};
            head->stereo->viewport->getFrustum()->getEyeProjectionMatrix(eye, p.data());
            for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(p[i])) << width << "x" << height;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadTrackingTest, WindowLookupFindsAWindowByItsExactTitle) {
    EXPECT_EQ(npWindowFindByTitle("Quor - GameMode"), 0ul) << "at start-up there is none";
    glutSetWindowTitle("Quor - GameMode");
    glutMainLoopEvent();
    EXPECT_EQ(npWindowFindByTitle("Quor - GameMode"), static_cast<unsigned long>(glXGetCurrentDrawable()));
    // A leading part of the real title must not match.
    EXPECT_EQ(npWindowFindByTitle("Quor - Game"), 0ul);
    // Takes the searched title off the window again, so the "there is none" check also holds when
    // the test is repeated.
    glutSetWindowTitle("quor test");
    glutMainLoopEvent();
}

// A mono window shows one eye, the centre one: the other is not drawn, yet
// the frame still runs the update step three times; with the anaglyph both
// eyes show, and both are drawn.
TEST_F(HeadTrackingTest, UnseenRightEyeIsNotDrawn) {
    for (const bool anaglyph : {false, true}) {
        // Set after SetUp, which resets the options, and before the start-up that uses them.
        StereoGl::options().anaglyph = anaglyph;
        NPheadTracking* head = startUp();
        npCaptureStdout([&] { npCommand(state_, kNPcmdSampleArray); });
        state_->channel_sample_count = 1000;
        state_->stereo_request = 0;  // a request would switch the mode
        npStereoIdle();
        npStereoDisplay();
        ASSERT_EQ(head->view.mode, anaglyph ? kNPstereoAnaglyph : kNPstereoMono);
        // Measures one eye pass on its own as the yardstick for the whole frame below.
        const GLuint left_eye = npPrimitivesSent([&] {
            npEyeSetup(head->stereo, anaglyph ? kNPeyeLeft : kNPeyeCentre);
            npStereoEyePass(head);
            npEyeClear(head->stereo);
        });
        ASSERT_GT(left_eye, 0u);
        npStereoIdle();
        // Read after the idle step, which makes the first of the three updates, so the display
        // accounts for the remaining two.
        const int sample = state_->channel_sample;
        const GLuint frame = npPrimitivesSent([] { npStereoDisplay(); });
        EXPECT_EQ(state_->channel_sample, sample + 2) << "both eye passes update";
        // If one eye sends 1000 primitives, the anaglyph frame must send more than 1500 and the
        // mono frame exactly 1000.
        if (anaglyph)
            EXPECT_GT(frame, left_eye + left_eye / 2) << "both eyes drawn";
        else
            EXPECT_EQ(frame, left_eye) << "one eye alone is drawn";
        // Ends the round by hand so that the next start-up begins with a new library state. The
        // last SetUp leaves a complete set-up for the TearDown that the test framework runs
        // itself.
        TearDown();
        SetUp();
    }
}

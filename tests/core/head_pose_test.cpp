// Head poses and the UDP head tracker: datagram checks, the pose matrix, the
// hold and ease of a silent tracker, the source setting, and a tracker on a
// real loopback socket that takes good poses and drops and counts bad ones.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/console_capture.h"
#include "stereo/model/head_pose.h"
#include "stereo/model/udp_tracker.h"

namespace {

// Covers the pose code from wire bytes to the view. datagram() builds the bytes that the decoding
// test hands straight to npHeadPoseDecode and that the socket tests send over loopback, so both
// judge the same format. No test sleeps: the follower, npUdpTrackerPoll and npUdpTrackerPose take
// the time in milliseconds as an argument, which lets the limits of hold, ease and report be hit
// to the millisecond. The fixture's tracker keeps its pose, counters and report times between
// polls, so the steps of a test build on each other and cannot be reordered.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// npHeadPoseEncode gets only a pointer, so the buffer must have its full size beforehand. Tests
// also pass NaN and far-off poses through here and expect the decoder to refuse them, so the
// encoder has to write values unchecked.
std::vector<unsigned char> datagram(const NPheadPose& pose) {
    std::vector<unsigned char> bytes(kNPposeDatagramSize);
    npHeadPoseEncode(pose, bytes.data());
    return bytes;
}

}  // namespace

TEST(HeadPose, DatagramsAreDecodedWholeOrDroppedForSizeValuesOrRange) {
    // The wire format: doubles in little-endian order, x first.
    std::vector<unsigned char> bytes = datagram({1.5, -2, 3, 10, -20, 30});
    // 1.5 is 0x3FF8000000000000 as an IEEE double, so in little-endian order F8 3F come last.
    // Fixed bytes are needed because a round trip alone would still pass if encoder and decoder
    // swapped the order alike.
    const unsigned char one_and_a_half[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    EXPECT_EQ(std::memcmp(bytes.data(), one_and_a_half, 8), 0);

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        NPposeCheck check;
    };
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    // The limits are inclusive: 500 cm and 360 degrees pass, 361 degrees fails. Infinity also
    // exceeds 500 but must be reported as not finite, so that check has to come before the range
    // check.
    const Case cases[] = {
        {"good", bytes, kNPposeGood},
        {"47 bytes", std::vector<unsigned char>(bytes.begin(), bytes.end() - 1), kNPposeWrongSize},
        {"49 bytes", longer, kNPposeWrongSize},
        {"empty", {}, kNPposeWrongSize},
        {"NaN yaw", datagram({0, 0, 0, kNaN, 0, 0}), kNPposeNotFinite},
        {"infinite z", datagram({0, 0, std::numeric_limits<double>::infinity(), 0, 0, 0}), kNPposeNotFinite},
        {"10 km away", datagram({0, 0, 1e6, 0, 0, 0}), kNPposeOutOfRange},
        {"roll past a turn", datagram({0, 0, 0, 0, 0, 361}), kNPposeOutOfRange},
        {"at the limits", datagram({-500, 500, 500, -360, 360, 0}), kNPposeGood},
    };
    for (const Case& c : cases) {
        // No case carries x = 9, so a decoder that stored values before checking them would show
        // up as 1.5 or 0 here.
        NPheadPose pose{9, 9, 9, 9, 9, 9};
        EXPECT_EQ(npHeadPoseDecode(c.bytes.data(), c.bytes.size(), &pose), c.check) << c.name;
        if (c.check != kNPposeGood) {
            EXPECT_EQ(pose.x, 9) << c.name << ": a dropped datagram changes nothing";
        }
    }
    // Seeded round trips through the wire format.
    std::mt19937 random(15);
    // The distributions stay within the accepted limits, so each of the 1000 poses must decode as
    // good.
    std::uniform_real_distribution<double> cm(-500, 500), degrees(-360, 360);
    for (int i = 0; i < 1000; ++i) {
        const NPheadPose sent{cm(random), cm(random), cm(random), degrees(random), degrees(random), degrees(random)};
        NPheadPose got{};
        const auto wire = datagram(sent);
        ASSERT_EQ(npHeadPoseDecode(wire.data(), wire.size(), &got), kNPposeGood);
        // Compares bits, not rounded values: the format must lose nothing.
        ASSERT_EQ(std::memcmp(&got, &sent, sizeof got), 0) << i;
    }
}

TEST(HeadPose, MatrixIsInMetresWithTheHeadsOwnAxes) {
    float m[16];
    // Positions come in centimetres: 10 becomes 0.1 in m[12]. The matrix is stored by columns,
    // with the translation in elements 12 to 14.
    npHeadPoseMatrix({10, -5, 20, 0, 0, 0}, m);
    EXPECT_FLOAT_EQ(m[12], 0.1f);
    EXPECT_FLOAT_EQ(m[13], -0.05f);
    EXPECT_FLOAT_EQ(m[14], 0.2f);
    EXPECT_FLOAT_EQ(m[0], 1.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    // Turning 90 degrees to the left puts the line between the eyes along
    // the viewing direction: the right ear points at the screen (-z).
    npHeadPoseMatrix({0, 0, 0, 90, 0, 0}, m);
    // m[0] to m[2] are the head's own x axis, the line between the eyes. After the turn it is (0,
    // 0, -1), with a tolerance because the cosine of 90 degrees does not come out as exactly 0.
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[2], -1.0f, 1e-6f);
    // Leaning left 90 degrees: the eye line points up.
    npHeadPoseMatrix({0, 0, 0, 0, 0, 90}, m);
    EXPECT_NEAR(m[1], 1.0f, 1e-6f);
    // Any pose keeps the axes unit length and square to each other.
    npHeadPoseMatrix({0, 0, 0, 33, -71, 12}, m);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            // a and b pick columns. A column with itself must give 1 (unit length), and two
            // different ones 0 (square to each other).
            float dot = 0;
            for (int i = 0; i < 3; ++i) dot += m[4 * a + i] * m[4 * b + i];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f) << a << b;
        }
}

TEST(HeadPose, SilentTrackerHoldsTheLastPoseThenEasesSmoothlyToTheDefault) {
    // A zeroed follower has not taken a pose yet. It gives the default and is not stale however
    // late it is asked, since only a tracker that has spoken can fall silent.
    NPposeFollower follower{};
    EXPECT_EQ(npPoseFollowerPose(follower, 5000).x, 0.0) << "the default before any pose";
    EXPECT_FALSE(npPoseFollowerStale(follower, 1000000));
    npPoseFollowerTake(&follower, {20, 0, 0, 40, 0, 0}, 1000);
    EXPECT_EQ(npPoseFollowerPose(follower, 1000).x, 20);
    EXPECT_EQ(npPoseFollowerPose(follower, 1000 + kNPposeHoldMs).x, 20) << "held";
    // The hold includes its last millisecond; the pose is stale one millisecond later.
    EXPECT_FALSE(npPoseFollowerStale(follower, 1000 + kNPposeHoldMs));
    EXPECT_TRUE(npPoseFollowerStale(follower, 1001 + kNPposeHoldMs));
    double previous = 20;
    for (int64_t t = 1000 + kNPposeHoldMs; t <= 1000 + kNPposeHoldMs + kNPposeEaseMs; t += 50) {
        const NPheadPose pose = npPoseFollowerPose(follower, t);
        EXPECT_LE(pose.x, previous) << t;
        // From 20 cm, a step of 50 ms may move the pose by less than 1.6 cm, which rules out a
        // snap to the default.
        EXPECT_LT(previous - pose.x, 20 * 0.08) << "no jump at " << t;
        // The pose taken has yaw 40 and x 20, so one common ease factor keeps yaw at twice x all
        // the way.
        EXPECT_DOUBLE_EQ(pose.yaw, 2 * pose.x) << "all six values ease together";
        previous = pose.x;
    }
    // The loop lands on this instant only if kNPposeEaseMs is a multiple of 50, so the end of the
    // ease is checked by itself.
    EXPECT_EQ(npPoseFollowerPose(follower, 1000 + kNPposeHoldMs + kNPposeEaseMs).x, 0.0);
    EXPECT_EQ(npPoseFollowerPose(follower, 100000).x, 0.0);
    // A new pose takes over at once.
    npPoseFollowerTake(&follower, {-3, 0, 0, 0, 0, 0}, 200000);
    EXPECT_EQ(npPoseFollowerPose(follower, 200000).x, -3);
}

TEST(UdpTracker, SourceSettingNamesThePortAndTheAddressLoopbackByDefault) {
    struct Case {
        const char* text;
        bool good;
        const char* host;
        int port;
    };
    // One field after "udp:" is a port, two are host and port. Ports run from 1 to 65535, and an
    // empty host or trailing characters are refused. Parsing checks the form only: a host name
    // passes here, although opening refuses one that is not a numeric address.
    const Case cases[] = {
        {"udp", true, "127.0.0.1", 4242},
        {"udp:4242", true, "127.0.0.1", 4242},
        {"udp:5005", true, "127.0.0.1", 5005},
        {"udp:0.0.0.0:4243", true, "0.0.0.0", 4243},
        {"udp:localhost:1", true, "localhost", 1},
        {"udp:", false, "", 0},
        {"udp:0", false, "", 0},
        {"udp:65536", false, "", 0},
        {"udp:42x", false, "", 0},
        {"udp::4242", false, "", 0},
        {"udp4242", false, "", 0},
        {"tcp:4242", false, "", 0},
        {"fixed 0 0 0", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        NPtrackerAddress address{};
        ASSERT_EQ(npTrackerAddressParse(c.text, &address), c.good) << c.text;
        if (!c.good) continue;
        EXPECT_STREQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

namespace {

// A tracker on a loopback port of this test's own, and a socket that sends to it.
class UdpTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int attempt = 0; attempt < 20 && tracker_.socket < 0; ++attempt) {
            // Ports fall in 20000 to 49999 and depend on the process id, so parallel test runs
            // seldom collide. Process 1000 tries 27000 first, then 27131 if that one is taken.
            port_ = 20000 + (getpid() * 7 + attempt * 131) % 30000;
            source_ = "udp:" + std::to_string(port_);
            // Each attempt replaces the text, so after a success it holds just that open's line,
            // which a test compares whole.
            console_ = npCaptureStdout([&] { npUdpTrackerOpen(&tracker_, source_.c_str()); });
        }
        ASSERT_GE(tracker_.socket, 0) << console_;
        sender_ = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(sender_, 0);
        to_.sin_family = AF_INET;
        to_.sin_port = htons(static_cast<uint16_t>(port_));
        to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    // GoogleTest calls this even when SetUp failed. sender_ may then still be -1, for which close
    // only returns an error.
    void TearDown() override {
        npUdpTrackerClose(&tracker_);
        close(sender_);
    }
    void send(const std::vector<unsigned char>& bytes) {
        // A failed ASSERT leaves this helper but not the calling test. The tests poll right after
        // sending, relying on loopback to queue the datagram before sendto returns.
        ASSERT_EQ(sendto(sender_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to_), sizeof to_),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::string poll(int64_t now_ms) {
        return npCaptureStdout([&] { npUdpTrackerPoll(&tracker_, now_ms); });
    }

    // The socket must start negative, or the loop in SetUp would take descriptor 0 for an open
    // tracker and never try a port.
    NPudpTracker tracker_{-1, {}, {}, false, 0, 0, {}, -1};
    int port_ = 0;
    std::string source_, console_;
    int sender_ = -1;
    sockaddr_in to_{};
};

}  // namespace

TEST_F(UdpTrackerTest, GoodPosesAreTakenAndBadDatagramsDroppedCountedAndReported) {
    EXPECT_EQ(console_, "Head tracker listening on udp:127.0.0.1:" + std::to_string(port_) + "\n");
    EXPECT_EQ(poll(0), "") << "nothing waiting: no block, no line";
    EXPECT_EQ(npUdpTrackerPose(tracker_, 0).x, 0.0);

    send(datagram({5, 0, 0, 0, 0, 0}));
    send(datagram({12.5, -4, 30, 15, 0, -2}));  // the latest of a frame's poses wins
    EXPECT_EQ(poll(10), "");
    EXPECT_EQ(npUdpTrackerPose(tracker_, 10).x, 12.5);
    EXPECT_EQ(npUdpTrackerPose(tracker_, 10).roll, -2);
    // Two good datagrams arrived but one poll applied one pose, so the counter does not count
    // datagrams.
    EXPECT_EQ(tracker_.poses, 1);

    std::vector<unsigned char> longer = datagram({1, 1, 1, 1, 1, 1});
    longer.push_back(0);
    const std::vector<unsigned char> shorter(longer.begin(), longer.end() - 2);
    send(shorter);
    send(longer);
    send(datagram({kNaN, 0, 0, 0, 0, 0}));
    send(datagram({0, 1e6, 0, 0, 0, 0}));  // 10 km
    const std::string name = "udp:127.0.0.1:" + std::to_string(port_);
    EXPECT_EQ(poll(20),
              "Head tracker " + name +
                  ": dropped 4 datagrams (2 of the wrong size, 1 not finite, 1 out of range), 4 since the start\n");
    EXPECT_EQ(tracker_.dropped, 4);
    EXPECT_EQ(npUdpTrackerPose(tracker_, 20).x, 12.5) << "no bad datagram is applied";

    // The next drop within a second waits for the next report, which counts it.
    send(shorter);
    send(datagram({-7, 0, 0, 0, 0, 0}));
    // The last report came at 20 ms, so the next may come at 1020 at the earliest. The drop is
    // kept until then, while the good pose behind it is taken at once.
    EXPECT_EQ(poll(500), "");
    EXPECT_EQ(npUdpTrackerPose(tracker_, 500).x, -7);
    EXPECT_EQ(poll(1020),
              "Head tracker " + name +
                  ": dropped 1 datagram (1 of the wrong size, 0 not finite, 0 out of range), 5 since the start\n");

    // Silence: one line when the hold ends, then the ease back.
    EXPECT_EQ(poll(500 + kNPposeHoldMs), "");
    // The hold counts from 500, the time of the poll that took the last pose. The line comes one
    // millisecond after the hold, and the poll after it stays silent.
    EXPECT_EQ(poll(501 + kNPposeHoldMs),
              "Head tracker " + name + ": no pose for 1000 ms, easing back to the default view\n");
    EXPECT_EQ(poll(502 + kNPposeHoldMs), "");
    EXPECT_EQ(npUdpTrackerPose(tracker_, 500 + kNPposeHoldMs + kNPposeEaseMs).x, 0.0);
}

TEST_F(UdpTrackerTest, APortInUseOrABadSettingIsSaidOnceAndTracksNothing) {
    // Zeroed, so the socket starts as 0; the -1 expected below has to be set by the failed open
    // itself.
    NPudpTracker second{};
    const std::string busy = npCaptureStdout([&] { npUdpTrackerOpen(&second, source_.c_str()); });
    EXPECT_EQ(second.socket, -1);
    EXPECT_EQ(busy, "Head tracker udp:127.0.0.1:" + std::to_string(port_) +
                        ": cannot listen (Address already in use), no head tracking\n");
    npCaptureStdout([&] { npUdpTrackerPoll(&second, 0); });
    EXPECT_EQ(npUdpTrackerPose(second, 0).x, 0.0);

    const std::string bad = npCaptureStdout([&] { npUdpTrackerOpen(&second, "udp:somewhere"); });
    EXPECT_EQ(
        bad,
        "QUOR_TRACKER_SOURCE \"udp:somewhere\": not a source (udp, udp:PORT or udp:HOST:PORT), no head tracking\n");
    // Unlike "udp:somewhere", whose only field is no port number, this setting parses, and it is
    // the opening that refuses the name.
    const std::string named = npCaptureStdout([&] { npUdpTrackerOpen(&second, "udp:example.org:4242"); });
    EXPECT_EQ(
        named,
        "Head tracker udp:example.org:4242: cannot listen (not a numeric IPv4 address and port), no head tracking\n");
    EXPECT_EQ(second.socket, -1);
}

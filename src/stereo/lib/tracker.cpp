// Tracker component: tracker system with its head target.
#include "stereo/lib/tracker.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/udp_receiver.h"

namespace {

// Turns a source string into at most one tracked head and keeps its pose current. The constructor
// decides once whether there is a head; captureTargets then copies the source pose into the
// target, and getPose refuses until that first copy. A fixed source sets its translation once,
// while a UDP source is polled and its matrix rebuilt at each capture.
constexpr const char kFixedPrefix[] = "fixed ";
constexpr const char kUdpPrefix[] = "udp";

int64_t steadyMs() {
    using namespace std::chrono;
    // A steady clock, so setting the wall clock cannot make a held pose look stale or fresh.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads three numbers separated by spaces; false unless all three are finite.
bool readVector(const char* text, float out[3]) {
    const char* end = text + std::strlen(text);
    for (int i = 0; i < 3; ++i) {
        while (text < end && *text == ' ') ++text;
        auto [next, error] = std::from_chars(text, end, out[i]);
        if (error != std::errc() || !std::isfinite(out[i])) return false;
        text = next;
    }
    while (text < end && *text == ' ') ++text;
    // Trailing spaces pass but "1 2 3 4" fails; out may already be partly written when this
    // returns false.
    return text == end;
}

}  // namespace

bool TrackerTarget::getPose(Matrix4& pose) const {
    if (!enabled_ || !captured_) return false;
    pose = pose_;
    return true;
}

TrackerSystem::TrackerSystem(const char* source) {
    if (!source) source = std::getenv("QUOR_TRACKER_SOURCE");
    if (!source || !*source) return;
    float position[3];
    // A "fixed " source with bad numbers, such as "fixed 1 2", falls through to the warning at the
    // end.
    if (std::strncmp(source, kFixedPrefix, sizeof kFixedPrefix - 1) == 0 &&
        readVector(source + sizeof kFixedPrefix - 1, position)) {
        has_head_ = true;
        source_pose_.m[12] = position[0];
        source_pose_.m[13] = position[1];
        source_pose_.m[14] = position[2];
        head_.enabled_ = true;
        return;
    }
    if (std::strncmp(source, kUdpPrefix, sizeof kUdpPrefix - 1) == 0) {
        udp_ = new NPudpTracker{};
        // A source that cannot listen says so on the console and tracks no head.
        has_head_ = npUdpTrackerOpen(udp_, source);
        head_.enabled_ = has_head_;
        return;
    }
    if (Log* log = Log::get()) log->log(kEntryWarning, "Unknown tracker source \"%s\", no targets.\n", source);
}

TrackerSystem::~TrackerSystem() {
    if (!udp_) return;
    npUdpTrackerClose(udp_);
    delete udp_;
}

int TrackerSystem::udpPort() const { return udp_ && udp_->socket >= 0 ? npUdpReceiverPort(udp_->socket) : 0; }

void TrackerSystem::captureTargets() {
    if (!has_head_) return;
    if (udp_) {
        // One reading serves both calls, so the pose's age is measured at the moment of the poll.
        const int64_t now = steadyMs();
        npUdpTrackerPoll(udp_, now);
        npHeadPoseMatrix(npUdpTrackerPose(*udp_, now), source_pose_.m);
    }
    head_.pose_ = source_pose_;
    head_.captured_ = true;
}

TrackerTarget* TrackerSystem::getDefaultHeadTarget() const { return has_head_ ? &head_ : nullptr; }

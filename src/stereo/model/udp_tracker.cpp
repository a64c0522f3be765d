// UDP head tracker: the source setting, the per-frame read and its reports.
#include "stereo/model/udp_tracker.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/udp_receiver.h"

namespace {

constexpr const char kNPudpPrefix[] = "udp";

// The number must fill the whole range from begin to end: "4242x" stops at the x and "" gives an
// error, so both are refused. 70000 fits an int but fails the range test. *port is written only on
// success.
bool portParse(const char* begin, const char* end, int* port) {
    int value = 0;
    const auto [next, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || next != end || value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

// Prints the drops since the last report, when there are any and one is due.
void dropsReport(NPudpTracker* tracker, int64_t now_ms) {
    const int* by = tracker->drop_by_check;
    // Only the three failing checks are summed; the poll never counts a good pose in this array.
    const int since = by[kNPposeWrongSize] + by[kNPposeNotFinite] + by[kNPposeOutOfRange];
    if (since == 0) return;
    // A negative report_ms lets the first report out at once. Returning here keeps the counts, so
    // drops inside the interval add up for the next line.
    if (tracker->report_ms >= 0 && now_ms - tracker->report_ms < kNPtrackerReportMs) return;
    std::printf(
        "Head tracker %s: dropped %d datagram%s (%d of the wrong size, %d not finite, %d out of range), "
        "%lld since the start\n",
        tracker->name, since, since == 1 ? "" : "s", by[kNPposeWrongSize], by[kNPposeNotFinite], by[kNPposeOutOfRange],
        static_cast<long long>(tracker->dropped));
    // Cleared only after printing, so no drop goes unreported between two lines; tracker->dropped
    // keeps its running total.
    std::memset(tracker->drop_by_check, 0, sizeof tracker->drop_by_check);
    tracker->report_ms = now_ms;
}

}  // namespace

bool npTrackerAddressParse(const char* text, NPtrackerAddress* out) {
    // The - 1 leaves out the terminator, so just the three letters are compared. "udpx" passes
    // here and is refused below for want of a colon.
    if (!text || std::strncmp(text, kNPudpPrefix, sizeof kNPudpPrefix - 1) != 0) return false;
    const char* rest = text + sizeof kNPudpPrefix - 1;
    NPtrackerAddress address{};
    std::snprintf(address.host, sizeof address.host, "%s", kNPtrackerHostDefault);
    address.port = kNPtrackerPortDefault;
    if (*rest == '\0') {
        *out = address;
        return true;
    }
    if (*rest != ':') return false;
    ++rest;
    const char* end = rest + std::strlen(rest);
    // Splitting at the last colon lets the host contain colons itself: "udp:::1:4242" gives host
    // "::1" and port 4242. With no further colon, as in "udp:5000", the rest is the port and the
    // default host stays.
    const char* colon = std::strrchr(rest, ':');
    if (colon) {
        const size_t host_length = static_cast<size_t>(colon - rest);
        // An empty host is refused, and one of 64 characters or more would leave no room for the
        // terminator.
        if (host_length == 0 || host_length >= sizeof address.host) return false;
        std::memcpy(address.host, rest, host_length);
        address.host[host_length] = '\0';
        rest = colon + 1;
    }
    // Parsing goes into the local address, so *out is unchanged when the port is bad.
    if (!portParse(rest, end, &address.port)) return false;
    *out = address;
    return true;
}

bool npUdpTrackerOpen(NPudpTracker* tracker, const char* setting) {
    *tracker = NPudpTracker{};
    // Set before the setting is parsed: the zero left by the reset counts as an open socket in the
    // poll, and an early return must leave the tracker closed.
    tracker->socket = -1;
    tracker->report_ms = -1;
    NPtrackerAddress address{};
    if (!npTrackerAddressParse(setting, &address)) {
        std::printf("QUOR_TRACKER_SOURCE \"%s\": not a source (udp, udp:PORT or udp:HOST:PORT), no head tracking\n",
                    setting ? setting : "");
        return false;
    }
    char why[128] = "";
    tracker->socket = npUdpReceiverOpen(address.host, address.port, why, sizeof why);
    // The name is built before the socket is checked because the failure message uses it too.
    std::snprintf(tracker->name, sizeof tracker->name, "udp:%s:%d", address.host, address.port);
    if (tracker->socket < 0) {
        std::printf("Head tracker %s: cannot listen (%s), no head tracking\n", tracker->name, why);
        return false;
    }
    std::printf("Head tracker listening on %s\n", tracker->name);
    return true;
}

void npUdpTrackerPoll(NPudpTracker* tracker, int64_t now_ms) {
    if (tracker->socket < 0) return;
    // One byte more than a pose, so a longer datagram shows its real size.
    unsigned char buffer[kNPposeDatagramSize + 1];
    NPheadPose pose{};
    bool got = false;
    for (int read = 0; read < kNPtrackerReadsPerPoll; ++read) {
        const long size = npUdpReceive(tracker->socket, buffer, sizeof buffer);
        // A negative size ends this frame's reading; a size of 0 still goes to the decoder and is
        // judged there.
        if (size < 0) break;
        NPheadPose decoded{};
        const NPposeCheck check = npHeadPoseDecode(buffer, static_cast<size_t>(size), &decoded);
        if (check != kNPposeGood) {
            ++tracker->drop_by_check[check];
            ++tracker->dropped;
            continue;
        }
        // A later good pose replaces an earlier one, so the follower gets one pose per poll, and
        // poses grows by one however many good datagrams were read.
        pose = decoded;
        got = true;
    }
    if (got) {
        npPoseFollowerTake(&tracker->follower, pose, now_ms);
        ++tracker->poses;
        tracker->stale_reported = false;
    }
    // Called even when nothing arrived, so drops held back by the interval are still printed on a
    // later, quiet frame.
    dropsReport(tracker, now_ms);
    // Checked after the new pose is taken, so a pose from this frame counts. The flag limits each
    // silence to one line until a good pose clears it.
    if (!tracker->stale_reported && npPoseFollowerStale(tracker->follower, now_ms)) {
        std::printf("Head tracker %s: no pose for %lld ms, easing back to the default view\n", tracker->name,
                    static_cast<long long>(kNPposeHoldMs));
        tracker->stale_reported = true;
    }
}

NPheadPose npUdpTrackerPose(const NPudpTracker& tracker, int64_t now_ms) {
    return npPoseFollowerPose(tracker.follower, now_ms);
}

void npUdpTrackerClose(NPudpTracker* tracker) {
    npUdpReceiverClose(tracker->socket);
    tracker->socket = -1;
}

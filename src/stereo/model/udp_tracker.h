// UDP head tracker: poses sent by webcam and phone head trackers as datagrams
// (head_pose.h) to a local port, read without blocking once per frame. Bad
// datagrams are dropped, counted and reported in one console line per
// report; a tracker that stops sending holds its last pose, then eases back
// to the default. Display-free.
#pragma once

#include <cstdint>

#include "stereo/model/head_pose.h"

constexpr int kNPtrackerPortDefault = 4242;
constexpr const char kNPtrackerHostDefault[] = "127.0.0.1";
// A flood of datagrams is read this far per frame; the rest waits.
constexpr int kNPtrackerReadsPerPoll = 256;
// Drops are reported at most this often, each line with the counts since the last.
constexpr int64_t kNPtrackerReportMs = 1000;

struct NPtrackerAddress {
    char host[64];
    int port;
};

// Reads a source setting "udp", "udp:PORT" or "udp:HOST:PORT". The host is
// the loopback address unless the setting names another. False for anything
// else, or a port outside 1 to 65535.
bool npTrackerAddressParse(const char* text, NPtrackerAddress* out);

struct NPudpTracker {
    int socket;     // -1 when closed
    char name[96];  // "udp:127.0.0.1:4242", for messages
    NPposeFollower follower;
    bool stale_reported;   // the silence line was printed since the last pose
    int64_t poses;         // good datagrams taken
    int64_t dropped;       // bad datagrams since the start
    int drop_by_check[4];  // since the last report, by NPposeCheck
    int64_t report_ms;     // when drops were last reported; -1 for never
};

// Opens the tracker on the setting's address and prints
// "Head tracker listening on udp:HOST:PORT". False, with a console line
// naming the setting and the reason, when the setting is not a UDP source or
// the port cannot be bound; the tracker is then closed and gives the
// default pose.
bool npUdpTrackerOpen(NPudpTracker* tracker, const char* setting);

// Reads every waiting datagram (up to kNPtrackerReadsPerPoll) and takes the
// last good one; prints the drop line when one is due, and a line when the
// tracker falls silent. Does nothing on a closed tracker.
void npUdpTrackerPoll(NPudpTracker* tracker, int64_t now_ms);

// The pose to draw with now.
NPheadPose npUdpTrackerPose(const NPudpTracker& tracker, int64_t now_ms);

void npUdpTrackerClose(NPudpTracker* tracker);

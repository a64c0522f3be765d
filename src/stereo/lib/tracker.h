// Tracker component of the stereo-display and head-tracking library: the
// tracker system and its tracked targets. A tracker system reads its targets
// from a source named when it is built, or, when it is given none, from the
// environment variable QUOR_TRACKER_SOURCE; without a source there is no
// target and callers fall back to the default head position.
//
// Sources:
//   "fixed X Y Z"  a head held at X, Y, Z metres from the default head
//                  position (for set-ups without tracking hardware and for
//                  checking the stereo picture of an off-centre viewer).
//   "udp", "udp:PORT", "udp:HOST:PORT"
//                  poses sent by a webcam or phone head tracker as UDP
//                  datagrams (stereo/model/udp_tracker.h), on port 4242 of
//                  the loopback address unless the source names others.
#pragma once

#include "stereo/lib/common.h"
#include "stereo/model/udp_tracker.h"

class TrackerTarget {
public:
    bool isEnabled() const { return enabled_; }
    // Writes the target's latest pose; false (pose untouched) before the
    // first capture or while the target is disabled.
    bool getPose(Matrix4& pose) const;

private:
    friend class TrackerSystem;
    bool enabled_ = false;
    bool captured_ = false;
    Matrix4 pose_ = Matrix4::IDENTITY();
};

class TrackerSystem : public ReferenceObject {
public:
    // source null: the one configured in the environment, if any. An empty
    // source gives no targets; an unknown one is logged and gives none.
    explicit TrackerSystem(const char* source);
    // Refreshes every target's pose from the source.
    void captureTargets();
    // The head target, or null when the source has none.
    TrackerTarget* getDefaultHeadTarget() const;
    // Datagrams a UDP source dropped since the start; 0 for other sources.
    long long droppedCount() const { return udp_ ? udp_->dropped : 0; }
    // The port a UDP source listens on; 0 for other sources.
    int udpPort() const;

private:
    ~TrackerSystem() override;
    bool has_head_ = false;
    NPudpTracker* udp_ = nullptr;
    Matrix4 source_pose_ = Matrix4::IDENTITY();
    mutable TrackerTarget head_;
};

// Head poses from trackers: the pose datagram of webcam and phone head
// trackers (48 bytes: six little-endian IEEE doubles, x, y, z in centimetres
// and yaw, pitch, roll in degrees), its checks, the pose as a matrix for the
// frustums, and the hold-then-ease of a tracker that stops sending.
// Display-free.
#pragma once

#include <cstddef>
#include <cstdint>

// Position of the head from its default place in front of the screen, in
// centimetres: x to the viewer's right, y up, z back from the screen. Angles
// in degrees: yaw turns the head left (about y), pitch tilts it up (about x),
// roll leans it left (about z).
struct NPheadPose {
    double x, y, z;
    double yaw, pitch, roll;
};

constexpr NPheadPose kNPheadPoseDefault{0, 0, 0, 0, 0, 0};

constexpr size_t kNPposeDatagramSize = 48;
// A head is never this far from the screen's viewer position; a value past it
// is a broken or foreign sender.
constexpr double kNPposePositionMaxCm = 500.0;
constexpr double kNPposeAngleMaxDeg = 360.0;

enum NPposeCheck : int {
    kNPposeGood = 0,
    kNPposeWrongSize,
    kNPposeNotFinite,
    kNPposeOutOfRange,
};

// Decodes one datagram of `size` bytes. Anything but kNPposeGood leaves *out
// untouched: a datagram is applied whole or not at all.
NPposeCheck npHeadPoseDecode(const unsigned char* bytes, size_t size, NPheadPose* out);

// The 48 bytes of a pose, as a tracker sends them.
void npHeadPoseEncode(const NPheadPose& pose, unsigned char out[kNPposeDatagramSize]);

// The pose as a column-major 4 x 4 matrix in metres: column 0 is the head's
// own x axis (the line between the eyes), column 3 its position.
void npHeadPoseMatrix(const NPheadPose& pose, float out[16]);

// A tracker that stops sending: its last pose holds for kNPposeHoldMs, then
// eases back to the default over kNPposeEaseMs.
constexpr int64_t kNPposeHoldMs = 1000;
constexpr int64_t kNPposeEaseMs = 1000;

struct NPposeFollower {
    NPheadPose last;  // the last pose received
    int64_t last_ms;  // when it came
    bool has_pose;    // false until the first pose
};

void npPoseFollowerTake(NPposeFollower* follower, const NPheadPose& pose, int64_t now_ms);
// The pose to use now: the default before any pose, the last one while it is
// fresh, then a smooth blend to the default.
NPheadPose npPoseFollowerPose(const NPposeFollower& follower, int64_t now_ms);
// True once the last pose is older than the hold time.
bool npPoseFollowerStale(const NPposeFollower& follower, int64_t now_ms);

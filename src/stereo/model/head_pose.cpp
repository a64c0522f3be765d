// Head poses: datagram decoding and checks, the pose matrix and the hold and
// ease of a silent tracker.
#include "stereo/model/head_pose.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Converts head poses between datagram bytes, plain numbers and a matrix, and fades out the pose
// of a tracker that has gone quiet. Decoding checks size, then finiteness, then range, and writes
// its result last. A follower stores the newest pose with its arrival time; the pose in use is
// computed from that on request, so reading it changes nothing and the caller must pass times from
// the same clock.
constexpr double kNPradiansPerDegree = 1.0 / 57.29578;
constexpr double kNPmetresPerCm = 0.01;

double littleEndianDouble(const unsigned char* bytes) {
    unsigned char ordered[8];
    // Bytes are put in the machine's own order before the copy; memcpy avoids reading a double
    // from a possibly unaligned address.
    for (int i = 0; i < 8; ++i) ordered[i] = bytes[std::endian::native == std::endian::little ? i : 7 - i];
    double value = 0.0;
    std::memcpy(&value, ordered, sizeof value);
    return value;
}

}  // namespace

NPposeCheck npHeadPoseDecode(const unsigned char* bytes, size_t size, NPheadPose* out) {
    if (size != kNPposeDatagramSize) return kNPposeWrongSize;
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = littleEndianDouble(bytes + 8 * i);
    // This must come before the range test: a NaN compares false with the limits and would pass
    // it.
    for (double value : v)
        if (!std::isfinite(value)) return kNPposeNotFinite;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(v[i]) > kNPposePositionMaxCm || std::fabs(v[3 + i]) > kNPposeAngleMaxDeg)
            return kNPposeOutOfRange;
    *out = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return kNPposeGood;
}

void npHeadPoseEncode(const NPheadPose& pose, unsigned char out[kNPposeDatagramSize]) {
    const double v[6] = {pose.x, pose.y, pose.z, pose.yaw, pose.pitch, pose.roll};
    for (int i = 0; i < 6; ++i) {
        unsigned char native[8];
        std::memcpy(native, &v[i], sizeof native);
        for (int b = 0; b < 8; ++b) out[8 * i + b] = native[std::endian::native == std::endian::little ? b : 7 - b];
    }
}

// Yaw is applied last, so it turns the already pitched and rolled head about the vertical. With
// roll 90 alone, column 0 becomes about (0, 1, 0): the line between the eyes stands upright.
void npHeadPoseMatrix(const NPheadPose& pose, float out[16]) {
    const double cy = std::cos(pose.yaw * kNPradiansPerDegree), sy = std::sin(pose.yaw * kNPradiansPerDegree);
    const double cp = std::cos(pose.pitch * kNPradiansPerDegree), sp = std::sin(pose.pitch * kNPradiansPerDegree);
    const double cr = std::cos(pose.roll * kNPradiansPerDegree), sr = std::sin(pose.roll * kNPradiansPerDegree);
    // R = yaw (about y) x pitch (about x) x roll (about z).
    const double r[9] = {
        cy * cr + sy * sp * sr,
        cp * sr,
        -sy * cr + cy * sp * sr,  // column 0
        -cy * sr + sy * sp * cr,
        cp * cr,
        sy * sr + cy * sp * cr,  // column 1
        sy * cp,
        -sp,
        cy * cp,  // column 2
    };
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) out[4 * c + row] = static_cast<float>(r[3 * c + row]);
        out[4 * c + 3] = 0.0f;
    }
    out[12] = static_cast<float>(pose.x * kNPmetresPerCm);
    out[13] = static_cast<float>(pose.y * kNPmetresPerCm);
    out[14] = static_cast<float>(pose.z * kNPmetresPerCm);
    out[15] = 1.0f;
}

// Restarts the hold, so a pose that arrives during the ease applies at full strength at once.
void npPoseFollowerTake(NPposeFollower* follower, const NPheadPose& pose, int64_t now_ms) {
    follower->last = pose;
    follower->last_ms = now_ms;
    follower->has_pose = true;
}

bool npPoseFollowerStale(const NPposeFollower& follower, int64_t now_ms) {
    return follower.has_pose && now_ms - follower.last_ms > kNPposeHoldMs;
}

NPheadPose npPoseFollowerPose(const NPposeFollower& follower, int64_t now_ms) {
    if (!follower.has_pose) return kNPheadPoseDefault;
    // The clamp gives 0 throughout the hold and 1 after the ease. At an age of 1250 ms t is 0.25
    // and keep is 0.84; at 1500 ms both are 0.5; from 2000 ms on keep is 0, the default pose.
    const double t =
        std::clamp(static_cast<double>(now_ms - follower.last_ms - kNPposeHoldMs) / kNPposeEaseMs, 0.0, 1.0);
    // Smoothstep: no jump when the ease starts or ends.
    const double keep = 1.0 - t * t * (3.0 - 2.0 * t);
    const NPheadPose& p = follower.last;
    return {p.x * keep, p.y * keep, p.z * keep, p.yaw * keep, p.pitch * keep, p.roll * keep};
}

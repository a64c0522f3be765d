// Sine and cosine of angles in degrees, as the node update and the mouse
// effects take them: degrees divided by 57.29578, each result rounded to
// single precision.
#pragma once

#include <cmath>

constexpr float kNPdegreesPerRadian = 57.29578f;

inline float npSinDeg(float degrees) {
    return static_cast<float>(std::sin(static_cast<double>(degrees / kNPdegreesPerRadian)));
}

inline float npCosDeg(float degrees) {
    return static_cast<float>(std::cos(static_cast<double>(degrees / kNPdegreesPerRadian)));
}

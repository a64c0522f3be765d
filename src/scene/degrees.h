// Degrees to radians, one constant for the whole program (degrees divided by
// 57.29578), and the sine and cosine the node update and the mouse effects
// take, each result rounded to single precision.
#pragma once

#include <cmath>

constexpr float kNPdegreesPerRadian = 57.29578f;

inline float npSinDeg(float degrees) {
    return static_cast<float>(std::sin(static_cast<double>(degrees / kNPdegreesPerRadian)));
}

inline float npCosDeg(float degrees) {
    return static_cast<float>(std::cos(static_cast<double>(degrees / kNPdegreesPerRadian)));
}

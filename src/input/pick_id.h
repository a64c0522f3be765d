// Picking ids: the colour a node is drawn with in the picking pass and the id
// read back from a pixel. Both sides of picking use these, so they cannot drift.
#pragma once

#include <cstdint>

#include "scene/node.h"

// Node id n as an opaque unsigned-byte colour (n >> 16, n >> 8, n), each byte
// taken modulo 256.
constexpr NPubyteRGBA npPickColor(int id) {
    return {static_cast<uint8_t>((id >> 16) & 255), static_cast<uint8_t>((id >> 8) & 255),
            static_cast<uint8_t>(id & 255), 255};
}

// The id a read-back pixel names; 0 (nothing) for black and for any colour
// beyond the id range.
constexpr int npPickDecode(uint8_t red, uint8_t green, uint8_t blue) {
    const int id = red * 65536 + green * 256 + blue;
    return id < kNPnodeMax ? id : 0;
}

// UTF-8 decoding for on-screen text: labels come from outside files, so any
// byte sequence must decode to something drawable.
#pragma once

#include <string_view>
#include <vector>

// The replacement character, drawn as a missing glyph (a box).
constexpr char32_t kNPutf8Invalid = 0xFFFD;

// The code points of text. A malformed, overlong, surrogate or cut-off
// sequence gives one kNPutf8Invalid per bad byte and decoding goes on.
std::vector<char32_t> npUtf8Decode(std::string_view text);

// Number text: the locale-free conversions between numbers and the decimal
// text of node tables and channel files. Output is byte for byte what
// printf's "%d" and "%f" give in the C locale, whatever the process locale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

// Longest text npFormatFixed6 writes: sign, 39 integer digits, point, 6 decimals.
constexpr int kNPfixed6TextMax = 48;
// Longest text npFormatInt writes.
constexpr int kNPintTextMax = 11;

// Writes `value` as "%d" would; returns the end of the text.
inline char* npFormatInt(char* out, int value) {
    return std::to_chars(out, out + kNPintTextMax, value).ptr;
}

// Writes `value` as "%f" would (six decimals, no exponent); returns the end.
// A float times 10^6 is exact in a double (24 + 14 significant bits), so
// rounding that product to an integer rounds the float's exact decimal
// value, ties to even, as printf does; the rest go through std::to_chars.
inline char* npFormatFixed6(char* out, float value) {
    const double scaled = static_cast<double>(value) * 1e6;
    if (!(std::fabs(scaled) < 9.0e18)) {
        return std::to_chars(out, out + kNPfixed6TextMax, static_cast<double>(value),
                             std::chars_format::fixed, 6).ptr;
    }
    const int64_t units = static_cast<int64_t>(std::nearbyint(scaled));
    if (std::signbit(value)) *out++ = '-';
    uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    out = std::to_chars(out, out + 20, magnitude / 1000000).ptr;
    *out = '.';
    magnitude %= 1000000;
    for (int digit = 6; digit >= 1; --digit) {
        out[digit] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    return out + 7;
}

// Skips the blanks a scanf conversion skips, within [text, end).
inline const char* npSkipBlanks(const char* text, const char* end) {
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\v' || *text == '\f' ||
                          *text == '\n' || *text == '\r')) {
        ++text;
    }
    return text;
}

// A leading '+' is accepted as scanf does; std::from_chars takes only '-'.
inline const char* npSkipPlus(const char* text, const char* end) {
    if (text + 1 < end && text[0] == '+' && text[1] != '-' && text[1] != '+') return text + 1;
    return text;
}

// Reads a decimal integer after optional blanks and sign. Returns the end of
// the number, or none when there is no number or it does not fit an int.
inline const char* npParseInt(const char* text, const char* end, int* value) {
    text = npSkipPlus(npSkipBlanks(text, end), end);
    const auto result = std::from_chars(text, end, *value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

// Reads a float in any decimal or exponent notation (also inf and nan) after
// optional blanks and sign. Returns the end of the number, or none when there
// is no number or it lies outside the float range.
inline const char* npParseFloat(const char* text, const char* end, float* value) {
    text = npSkipPlus(npSkipBlanks(text, end), end);
    const auto result = std::from_chars(text, end, *value, std::chars_format::general);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

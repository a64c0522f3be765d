// Number text: the locale-free conversions between numbers and the decimal
// text of node tables and channel files. Output is byte for byte what
// printf's "%d" and "%f" give in the C locale, whatever the process locale.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

// Longest text npFormatFixed6 writes: sign, 39 integer digits, point, 6 decimals.
constexpr int kNPfixed6TextMax = 48;
// Longest text npFormatInt writes.
constexpr int kNPintTextMax = 11;

// Writes `value` as "%d" would; returns the end of the text.
inline char* npFormatInt(char* out, int value) { return std::to_chars(out, out + kNPintTextMax, value).ptr; }

namespace np_number_text {

// "00" to "99": two digits per step halves the divisions.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the six decimals of `fraction` (0 to 999999).
inline char* sixDigits(char* out, uint32_t fraction) {
    const uint32_t high = fraction / 10000, middle = fraction / 100 % 100, low = fraction % 100;
    out[0] = kDigitPairs[2 * high];
    out[1] = kDigitPairs[2 * high + 1];
    out[2] = kDigitPairs[2 * middle];
    out[3] = kDigitPairs[2 * middle + 1];
    out[4] = kDigitPairs[2 * low];
    out[5] = kDigitPairs[2 * low + 1];
    return out + 6;
}

}  // namespace np_number_text

// Writes `value` as "%f" would (six decimals, no exponent); returns the end.
// A float times 10^6 is exact in a double (24 + 14 significant bits), so
// rounding that product to an integer rounds the float's exact decimal
// value, ties to even, as printf does; adding and taking away 2^52 is that
// rounding. Values of 2^52 / 10^6 or more go through std::to_chars.
inline char* npFormatFixed6(char* out, float value) {
    const double scaled = static_cast<double>(value) * 1e6;
    const double magnitude = std::fabs(scaled);
    if (!(magnitude < 0x1p52)) {
        return std::to_chars(out, out + kNPfixed6TextMax, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
    }
    const uint64_t units = static_cast<uint64_t>((magnitude + 0x1p52) - 0x1p52);
    if (std::signbit(value)) *out++ = '-';
    const uint64_t whole = units / 1000000;
    out = whole < 10 ? (*out = static_cast<char>('0' + whole), out + 1) : std::to_chars(out, out + 20, whole).ptr;
    *out++ = '.';
    return np_number_text::sixDigits(out, static_cast<uint32_t>(units % 1000000));
}

// Skips the blanks a scanf conversion skips, within [text, end).
inline const char* npSkipBlanks(const char* text, const char* end) {
    while (text < end &&
           (*text == ' ' || *text == '\t' || *text == '\v' || *text == '\f' || *text == '\n' || *text == '\r')) {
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
//
// Plain decimals of up to 19 digits with at most 22 after the point (every
// number the writer makes) take a short path: the digits as an integer over
// a power of ten are both exact in a double, so one division rounds
// correctly; rounding that double to float is then exact too unless it lies
// just halfway between two floats, which goes the long way.
inline const char* npParseFloat(const char* text, const char* end, float* value) {
    text = npSkipPlus(npSkipBlanks(text, end), end);
    const char* at = text;
    const bool negative = at < end && *at == '-';
    if (negative) ++at;
    // Most columns of a saved table hold exactly this.
    if (end - at >= 8 && std::memcmp(at, "0.000000", 8) == 0 &&
        (end - at == 8 || ((at[8] < '0' || at[8] > '9') && at[8] != 'e' && at[8] != 'E'))) {
        *value = negative ? -0.0f : 0.0f;
        return at + 8;
    }
    uint64_t digits = 0;
    int count = 0, decimals = 0;
    const char* const first = at;
    while (at < end && *at >= '0' && *at <= '9') digits = digits * 10 + static_cast<unsigned>(*at++ - '0'), ++count;
    if (at > first && at < end && *at == '.') {
        ++at;
        while (at < end && *at >= '0' && *at <= '9')
            digits = digits * 10 + static_cast<unsigned>(*at++ - '0'), ++count, ++decimals;
    }
    const bool plain = at > first && count <= 19 && decimals <= 22 && digits <= (uint64_t{1} << 53) &&
                       !(at < end && (*at == 'e' || *at == 'E'));
    if (plain) {
        constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double wide = static_cast<double>(digits) / kPowers[decimals];
        // wide lies in the normal float range (or is 0): it is halfway
        // between two floats when the 29 bits a float drops are 1 then 0s.
        uint64_t bits;
        std::memcpy(&bits, &wide, sizeof bits);
        const bool halfway = (bits & 0x1FFFFFFFu) == 0x10000000u;
        const float narrow = static_cast<float>(wide);
        if (!halfway) {
            *value = negative ? -narrow : narrow;
            return at;
        }
    }
    const auto result = std::from_chars(text, end, *value, std::chars_format::general);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

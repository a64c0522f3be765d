// Legend numbers: printf's "%g" per magnitude band, with the suffix or the
// exponent written the short way.
#include "overlay/legend_number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// value with `digits` significant digits, never in exponent form for the
// magnitudes it is given (below 10,000 after scaling).
std::string npSignificant(double value, int digits) {
    char text[32];
    snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// "2.5e+15" as "2.5e15", "1.2e-05" as "1.2e-5".
std::string npExponent(double value) {
    char text[32];
    snprintf(text, sizeof text, "%.3g", value);
    std::string s = text;
    const size_t e = s.find('e');
    if (e == std::string::npos) return s;
    const int power = std::atoi(s.c_str() + e + 1);
    return s.substr(0, e) + "e" + std::to_string(power);
}

}  // namespace

std::string npLegendNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const double size = std::fabs(value);
    if (size == 0) return "0";
    if (size < 1e-3) return npExponent(value);
    // Rounding may carry a value into the next band (9999.7 is "10k").
    const std::string plain = npSignificant(value, 4);
    if (std::fabs(std::strtod(plain.c_str(), nullptr)) < 1e4) return plain;
    static const char* const kSuffixes[] = {"k", "M", "B", "T"};
    double scale = 1e3;
    for (const char* suffix : kSuffixes) {
        const std::string mantissa = npSignificant(value / scale, 3);
        if (std::fabs(std::strtod(mantissa.c_str(), nullptr)) < 1e3) return mantissa + suffix;
        scale *= 1e3;
    }
    return npExponent(value);
}

// Number text: the formatter must give printf's "%d" and "%f" byte for byte,
// and the parsers must follow the scanf rules the table reader relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "io/number_text.h"

namespace {

std::string fixed6(float value) {
    char text[kNPfixed6TextMax + 1];
    return std::string(text, npFormatFixed6(text, value));
}

std::string printfFixed6(float value) {
    char text[128];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

TEST(NumberText, Fixed6MatchesPrintfOnSeededRandomFloatsAndEdges) {
    const float edges[] = {0.0f,
                           -0.0f,
                           1.5f,
                           -0.25f,
                           0.0078125f,
                           -0.0078125f,
                           0.0000005f,
                           1e-7f,
                           -1e-7f,
                           123456.789f,
                           9.0e12f,
                           9.3e12f,
                           3.4028235e38f,
                           -3.4028235e38f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           -std::numeric_limits<float>::quiet_NaN()};
    for (float value : edges) EXPECT_EQ(fixed6(value), printfFixed6(value)) << value;
    // Random bit patterns cover every exponent; random small values cover the
    // ties and roundings of the fast path.
    std::mt19937 random(20261222);
    for (int i = 0; i < 200000; ++i) {
        const uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        ASSERT_EQ(fixed6(value), printfFixed6(value)) << bits;
        const float small = static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) / 4096.0f;
        ASSERT_EQ(fixed6(small), printfFixed6(small)) << small;
    }
}

// The reader's short path for plain decimals must round as strtof does
// (correctly, ties to even), also next to halfway points between floats.
TEST(NumberText, FloatParsingMatchesStrtofOnSeededRandomText) {
    std::mt19937_64 random(20261223);
    auto check = [](const std::string& text) {
        float parsed = 0.0f;
        const char* end = npParseFloat(text.data(), text.data() + text.size(), &parsed);
        ASSERT_NE(end, nullptr) << text;
        const float expected = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&parsed, &expected, sizeof parsed), 0) << text;
    };
    for (int i = 0; i < 200000; ++i) {
        // Printed floats, as the writer makes them and with more digits.
        uint32_t bits = static_cast<uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && std::fabs(value) < 1e15f) {
            check(fixed6(value));
            char text[64];
            std::snprintf(text, sizeof text, "%.17f", static_cast<double>(value) * 1e-3);
            check(text);
        }
        // Exact halfway points between two floats, and their neighbours.
        const float low = static_cast<float>(random() % 100000000) / 64.0f;
        const double halfway = (static_cast<double>(low) + std::nextafter(low, INFINITY)) / 2;
        char text[64];
        for (double shift : {0.0, 1e-12, -1e-12}) {
            std::snprintf(text, sizeof text, "%.12f", halfway + shift);
            check(text);
        }
        // Random digit strings of up to 20 digits.
        std::string digits = std::to_string(random() % 100000000000ull) + "." + std::to_string(random() % 1000000000);
        check(digits);
    }
}

TEST(NumberText, IntMatchesPrintf) {
    const int values[] = {0, 7, -7, 420, 255, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int value : values) {
        char text[kNPintTextMax + 1], expected[32];
        std::snprintf(expected, sizeof expected, "%d", value);
        EXPECT_EQ(std::string(text, npFormatInt(text, value)), expected);
    }
}

TEST(NumberText, ParsersFollowTheScanfRules) {
    struct Case {
        const char* text;
        bool as_float;
        bool read;  // a number was read
        double value;
        size_t used;  // characters taken
    };
    const Case cases[] = {
        {"42,", false, true, 42, 2},        {"  -42", false, true, -42, 5},
        {"+42", false, true, 42, 3},        {"1.5", false, true, 1, 1},  // the point is left for the caller
        {"+-4", false, false, 0, 0},        {"x", false, false, 0, 0},
        {"2147483648", false, false, 0, 0},  // does not fit: no number
        {"-0.25", true, true, -0.25, 5},    {"1e3,", true, true, 1000, 3},
        {"2.5E-1", true, true, 0.25, 6},    {".5", true, true, 0.5, 2},
        {"\t+7.", true, true, 7, 4},        {"inf", true, true, INFINITY, 3},
        {"1e50", true, false, 0, 0},        {"", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        int whole = 0;
        float real = 0.0f;
        const char* stop = c.as_float ? npParseFloat(c.text, end, &real) : npParseInt(c.text, end, &whole);
        ASSERT_EQ(stop != nullptr, c.read) << c.text;
        if (!c.read) continue;
        EXPECT_EQ(static_cast<size_t>(stop - c.text), c.used) << c.text;
        EXPECT_EQ(c.as_float ? static_cast<double>(real) : whole, c.value) << c.text;
    }
}

}  // namespace

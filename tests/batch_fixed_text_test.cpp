// The formatter of the table program writes every float as "%f" writes it.
#include "dialogue/fixed_text.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

std::string with_printf(float v) {
    char text[80];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

std::string with_fixed_text(float v) {
    char text[kFixedTextMax];
    return std::string(text, fixed_text(text, v));
}

float from_bits(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

// Values whose six decimals are easy to get wrong. The expected texts follow from rounding the
// exact binary value to six decimals with ties to even (0.0078125 is 2^-7, an exact tie);
// they were worked out with Python's decimal module on the struct-rounded float values.
TEST(FixedText, AwkwardValuesAsPrintfShowsThem) {
    struct Case {
        float v;
        const char *text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0078125f, "0.007812"},              // tie, even digit kept
        {0.0546875f, "0.054688"},              // tie, odd digit rounded up
        {-0.0234375f, "-0.023438"},            // negative tie, 3 * 2^-7
        {0.0000005f, "0.000000"},              // just below 5e-7 in binary
        {0.00000095367431640625f, "0.000001"}, // 2^-20
        {0.99999994f, "1.000000"},             // carry through every digit
        {0.1f, "0.100000"},
        {123456.789f, "123456.789062"},
        {16777217.0f, "16777216.000000"},
        {-0.0f, "-0.000000"},
        {-0.0000001f, "-0.000000"}, // a negative value that rounds to zero
        {1e-45f, "0.000000"},       // smallest subnormal
        {FLT_MIN, "0.000000"},
        {3.4e38f, "339999995214436424907732413799364296704.000000"},
        {-FLT_MAX, "-340282346638528859811704183484516925440.000000"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {nan, "nan"},
        {std::copysign(nan, -1.0f), "-nan"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(with_printf(c.v), c.text) << "printf itself, " << c.text;
        EXPECT_EQ(with_fixed_text(c.v), c.text);
    }
}

// Every kind of float at once: random bit patterns (all exponents, subnormals, NaN payloads)
// and values near the six-decimal ties.
TEST(FixedText, EqualsPrintfOnRandomFloats) {
    std::mt19937 random(20240607);
    for (int i = 0; i < 200000; ++i) {
        const float v = from_bits(static_cast<std::uint32_t>(random()));
        ASSERT_EQ(with_fixed_text(v), with_printf(v)) << std::hexfloat << v;
    }
    std::uniform_int_distribution<int> millions(-2000000000, 2000000000);
    for (int i = 0; i < 100000; ++i) {
        const float tie = static_cast<float>((millions(random) + 0.5) / 1e6);
        for (float v : {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 1e30f)})
            ASSERT_EQ(with_fixed_text(v), with_printf(v)) << std::hexfloat << v;
    }
}

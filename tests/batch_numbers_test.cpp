// The number reader of the table's cells against the C library's strtof and strtod, bit for
// bit, on decimals of every length and point position (the short ones take a path of their
// own) and on the forms around them.
#include "batch/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using namespace clearsky::detail;

namespace {

std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Reads `text` both ways and compares the results, float and double.
void expect_as_strto(const std::string &text) {
    char *end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    ASSERT_EQ(*end, '\0') << text;
    float got_f = 12345;
    ASSERT_TRUE(parse_float(text, got_f)) << text;
    EXPECT_EQ(bits(got_f), bits(f)) << text;
    const double d = std::strtod(text.c_str(), nullptr);
    double got_d = 12345;
    ASSERT_TRUE(parse_double(text, got_d)) << text;
    EXPECT_EQ(bits(got_d), bits(d)) << text;
}

TEST(BatchNumbers, DecimalsOfEveryLengthRoundAsTheCLibrary) {
    // Whole numbers and decimals of 1 to 9 digits (up to 7 take the short path), the point
    // anywhere, leading zeros and both signs; digits drawn at random, fixed seed.
    std::mt19937 rng(20240607);
    for (int digits = 1; digits <= 9; ++digits) {
        for (int point = 0; point < digits; ++point) { // digits before the point; 0: none
            for (int k = 0; k < 400; ++k) {
                std::string text = k % 3 == 0 ? "-" : "";
                for (int i = 0; i < digits; ++i) {
                    if (point > 0 && i == point) text += '.';
                    text += static_cast<char>('0' + rng() % 10);
                }
                expect_as_strto(text);
            }
        }
    }
    // Edges of the short path: signed zeros, the largest seven digits, the smallest step,
    // exact halves between floats and numbers that pass 2^24.
    for (const char *text : {"0", "-0", "0.0", "-0.000", "9999999", "-9999999", "0.0000001",
                             "16777216", "16777217", "1677721.7", "8388608.5", "0.1", "0.3", "2008",
                             "950.0", "-5.0", "0000001", "1.0000000", "12.3456789"})
        expect_as_strto(text);
}

TEST(BatchNumbers, OtherFormsAndNonNumbers) {
    // Forms outside the short path still read: a plus sign, an exponent, a point at an end,
    // blanks around, infinity and NaN.
    struct Case {
        const char *text;
        double value; // the expected value, by its decimal
    };
    const Case read[] = {{"+2.5", 2.5},    {"1e3", 1000},     {"-2.5E-1", -0.25},
                         {"5.", 5},        {".5", 0.5},       {"-.25", -0.25},
                         {" \t7.5 ", 7.5}, {"+0.125", 0.125}, {"inf", INFINITY}};
    for (const Case &c : read) {
        float f = 0;
        EXPECT_TRUE(parse_float(c.text, f)) << c.text;
        EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
    }
    float nan_value = 0;
    EXPECT_TRUE(parse_float("nan", nan_value));
    EXPECT_TRUE(std::isnan(nan_value));
    // Not numbers: the value stays as it was.
    for (const char *text : {"", " ", "-", "+", ".", "-.", "1.2.3", "1,5", "--1", "+-1", "++1",
                             "1-", "12a", "0x10", "1 2", "٣"}) {
        float f = 42;
        EXPECT_FALSE(parse_float(text, f)) << text;
        EXPECT_EQ(f, 42.0f) << text;
    }
}

} // namespace

// Values are shown exactly as the C library's "%f" shows them.
#include "record/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace clearsky::detail;

namespace {

std::string with_printf(float v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    return buf;
}

std::string with_format_f(float v) {
    char buf[64];
    const std::size_t n = format_f(buf, v);
    EXPECT_EQ(n, std::strlen(buf));
    return buf;
}

TEST(FormatF, AwkwardValuesMatchPrintf) {
    const float values[] = {
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        0.0078125f, // exactly halfway at the sixth decimal: ties to even, 0.007812
        0.0234375f, // halfway, rounds up to even 0.023438
        -0.0078125f,
        2.5e-7f,
        4.9999997e-7f,
        5e-7f,
        1.5e-6f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        1e20f,
        16777217.0f,
        152.709198f,
        438.36026f,
        999999.9999995f,
        0.9999995f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
    };
    for (float v : values)
        EXPECT_EQ(with_format_f(v), with_printf(v)) << with_printf(v);
    EXPECT_EQ(with_format_f(-0.0f), "-0.000000");
    EXPECT_EQ(with_format_f(-std::numeric_limits<float>::quiet_NaN()), "-nan");
}

TEST(FormatF, RandomBitPatternsMatchPrintf) {
    std::mt19937 bits(12345);
    for (int i = 0; i < 300000; ++i) {
        const std::uint32_t b = bits();
        float v;
        std::memcpy(&v, &b, sizeof v);
        // Half the cases in the range the report shows most: scaled integers near 1e-6..1e6.
        if (i % 2 == 1)
            v = std::ldexp(static_cast<float>(b % 16777216u), -static_cast<int>(b % 44));
        ASSERT_EQ(with_format_f(v), with_printf(v)) << b;
    }
}

// Every fixed number of decimals and of significant digits that the table program offers
// shows what printf's "%.Nf" and "%.Ng" show, on random bit patterns (denormals, huge values,
// NaN and infinities among them) and on the awkward values above.
TEST(FormatNumber, EveryFormatMatchesPrintf) {
    std::vector<NumberFormat> formats;
    for (int d = 0; d <= NumberFormat::max_decimals; ++d)
        formats.push_back({d, false});
    for (int d = 1; d <= NumberFormat::max_significant; ++d)
        formats.push_back({d, true});
    std::mt19937 bits(2027);
    for (const NumberFormat &f : formats) {
        char conversion[16];
        std::snprintf(conversion, sizeof conversion, "%%.%d%c", f.digits,
                      f.significant ? 'g' : 'f');
        SCOPED_TRACE(conversion);
        for (int i = 0; i < 40000; ++i) {
            const std::uint32_t b = bits();
            float v;
            std::memcpy(&v, &b, sizeof v);
            if (i % 2 == 1)
                v = std::ldexp(static_cast<float>(b % 16777216u), -static_cast<int>(b % 60));
            if (i < 4) v = i == 0 ? -0.0f : i == 1 ? 0.5f : i == 2 ? 1.5f : 2.5f;
            char expected[128], got[64];
            std::snprintf(expected, sizeof expected, conversion, static_cast<double>(v));
            const std::size_t n = format_number(got, v, f);
            ASSERT_STREQ(got, expected) << b;
            ASSERT_EQ(n, std::strlen(expected));
        }
    }
    char out[64];
    format_number(out, 0.5f, {0, false});
    EXPECT_STREQ(out, "0"); // ties to even, and no point without decimals
}

// The first two "%f" take the two values; everything else, a lone '%' and a third "%f"
// included, is copied as it stands.
TEST(Render, ReplacesTheFirstTwoPercentF) {
    struct Case {
        const char *fmt;
        float a, b;
        const char *expected;
    };
    const Case cases[] = {
        {"rh= %f\n", 50.5f, 0, "rh= 50.500000\n"},
        {"iwater==0 %f && w<0  %f\n", 0, -1.25f, "iwater==0 0.000000 && w<0  -1.250000\n"},
        {"%f%f", 1, 2, "1.0000002.000000"},
        {"100% %f %f %f", -0.0f, 3, "100% -0.000000 3.000000 %f"},
        {"%%f (W/m2)%", 7, 0, "%7.000000 (W/m2)%"},
        {"no value", 1, 2, "no value"},
        {"", 1, 2, ""},
    };
    for (const Case &c : cases) {
        char out[256];
        const std::size_t n = render(out, c.fmt, c.a, c.b);
        EXPECT_EQ(std::string(out), c.expected) << c.fmt;
        EXPECT_EQ(n, std::strlen(c.expected)) << c.fmt;
    }
}

} // namespace

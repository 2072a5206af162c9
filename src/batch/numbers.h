// Numbers in the cells and options of a table run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace clearsky::detail {

// `text` without the blanks and tabs around it.
std::string_view trim_blanks(std::string_view text);

// Any text that parse_float and parse_double take, read by the general reader.
bool parse_float_text(std::string_view text, float &value);
bool parse_double_text(std::string_view text, double &value);

// The common cell of a table, an optional minus sign and one to seven digits with perhaps a
// point between two of them, read without the general reader: the digits form a whole number m
// below 2^24 and the value is m / 10^k for the k digits after the point. Both are exact in
// float, so that the one division rounds the decimal value itself to nearest, as the general
// reader does (and in double likewise). Returns false, leaving `value` alone, for any other
// text.
template <class T> inline bool parse_short_decimal(std::string_view text, T &value) {
    // Powers of ten that float holds exactly (5^10 < 2^24).
    static constexpr float powers_of_ten[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
    const char *p = text.data();
    const char *const end = p + text.size();
    const bool minus = p != end && *p == '-';
    p += minus;
    const char *const first = p;
    std::uint32_t m = 0; // wraps for a long text, which the count of digits then refuses
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
        m = m * 10 + d;
    const std::size_t whole = static_cast<std::size_t>(p - first);
    std::size_t decimals = 0;
    if (p != end) {
        if (*p != '.') return false;
        const char *const point = ++p;
        for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10; ++p)
            m = m * 10 + d;
        decimals = static_cast<std::size_t>(p - point);
        if (p != end || decimals == 0) return false;
    }
    if (whole == 0 || whole + decimals > 7) return false;
    const T v = decimals == 0 ? static_cast<T>(m)
                              : static_cast<T>(m) / static_cast<T>(powers_of_ten[decimals]);
    value = minus ? -v : v;
    return true;
}

// Reads `text` as one decimal number (blanks around it allowed, a sign, an exponent, "inf" or
// "nan"), rounded to single precision as the console rounds a typed answer. Returns false,
// leaving `value` alone, when the text is empty or anything but that number.
inline bool parse_float(std::string_view text, float &value) {
    return parse_short_decimal(text, value) || parse_float_text(text, value);
}

// The same in double precision.
inline bool parse_double(std::string_view text, double &value) {
    return parse_short_decimal(text, value) || parse_double_text(text, value);
}

} // namespace clearsky::detail

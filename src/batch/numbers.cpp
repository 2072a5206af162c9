#include "batch/numbers.h"

#include <cstdint>
#include <fast_float/fast_float.h>

namespace clearsky::detail {

std::string_view trim_blanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

// Powers of ten that float holds exactly (5^10 < 2^24).
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};

// The common cell of a table, an optional minus sign, one to seven digits and a point between
// two of them, read without the general reader: the digits form a whole number m below 2^24
// and the value is m / 10^k for the k digits after the point. Both are exact in float, so the
// one division rounds the decimal value itself to nearest, as the general reader does (and in
// double likewise). Returns false for any other text, which then goes to the general reader.
template <class T> bool parse_short_decimal(std::string_view text, T &value) {
    const char *p = text.data();
    const char *const end = p + text.size();
    const bool minus = p != end && *p == '-';
    if (minus) ++p;
    std::uint32_t m = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; p != end; ++p) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d < 10) {
            m = m * 10 + d;
            ++digits;
            decimals += point;
        } else if (*p == '.' && !point && digits > 0) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 7 || (point && decimals == 0)) return false;
    const T v = decimals == 0 ? static_cast<T>(m)
                              : static_cast<T>(m) / static_cast<T>(kPowersOfTen[decimals]);
    value = minus ? -v : v;
    return true;
}

template <class T> bool parse_number(std::string_view text, T &value) {
    text = trim_blanks(text);
    // The reader takes no leading plus sign; a second sign after it is not a number.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty()) return false;
    if (parse_short_decimal(text, value)) return true;
    T v = 0;
    const char *end = text.data() + text.size();
    const fast_float::from_chars_result r = fast_float::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = v;
    return true;
}

} // namespace

bool parse_float(std::string_view text, float &value) {
    return parse_number(text, value);
}

bool parse_double(std::string_view text, double &value) {
    return parse_number(text, value);
}

} // namespace clearsky::detail

/*
 * Handles numeric text that the header's short-decimal reader declines, such as padded cells or
 * exponents, through one template shared by both precisions.
 */
#include "batch/numbers.h"

#include <fast_float/fast_float.h>

namespace clearsky::detail {

std::string_view trim_blanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // Emptiness is tested first because front() on an empty view is undefined; all-blank text ends
    // up empty.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

template <class T> bool parse_number(std::string_view text, T &value) {
    text = trim_blanks(text);
    // The reader takes no leading plus sign; a second sign after it is not a number.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty()) return false;
    // Parsing into a local leaves the caller's value untouched on failure.
    T v = 0;
    const char *end = text.data() + text.size();
    const fast_float::from_chars_result r = fast_float::from_chars(text.data(), end, v);
    // The whole text must be consumed: "12abc" stops at 'a' and is refused.
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = v;
    return true;
}

} // namespace

bool parse_float_text(std::string_view text, float &value) {
    return parse_number(text, value);
}

bool parse_double_text(std::string_view text, double &value) {
    return parse_number(text, value);
}

} // namespace clearsky::detail

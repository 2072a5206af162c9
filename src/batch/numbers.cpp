#include "batch/numbers.h"

#include <fast_float/fast_float.h>

std::string_view trim_blanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parse_float(std::string_view text, float &value) {
    text = trim_blanks(text);
    // The reader takes no leading plus sign; a second sign after it is not a number.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    if (text.empty()) return false;
    float v = 0;
    const char *end = text.data() + text.size();
    const fast_float::from_chars_result r = fast_float::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = v;
    return true;
}

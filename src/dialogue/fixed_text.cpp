/*
 * Widens the float to double, which is exact, and has std::to_chars write it independently of the
 * locale.
 */
#include "dialogue/fixed_text.h"

#include <charconv>

std::size_t fixed_text(char *dst, float v) {
    const std::to_chars_result r = std::to_chars(dst, dst + kFixedTextMax, static_cast<double>(v),
                                                 std::chars_format::fixed, 6);
    return static_cast<std::size_t>(r.ptr - dst);
}

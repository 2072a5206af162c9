// Values shown as the console shows them: the "%f" conversion of the C library (fixed point,
// six decimals), formed exactly with integer arithmetic; and the other numbers of digits that
// the table program may be asked for.
#pragma once

#include <cstddef>

namespace clearsky::detail {

// Writes `v` as "%f" shows it (fixed point, six decimals) followed by a NUL; returns the length.
// `dst` must hold 64 bytes.
std::size_t format_f(char *dst, float v);

// How many digits a value is shown with: `digits` decimals in fixed point, as "%.<digits>f"
// shows them, or with `significant`, `digits` significant digits as "%.<digits>g" shows them.
struct NumberFormat {
    static constexpr int max_decimals = 9;    // fixed point: 0 to 9 decimals
    static constexpr int max_significant = 9; // significant: 1 to 9 digits
    int digits = 6;
    bool significant = false;
};

// Writes `v` in the format `f` followed by a NUL; returns the length. `dst` must hold 64 bytes.
std::size_t format_number(char *dst, float v, NumberFormat f);

// Copies the format text `fmt` into `dst`, replacing its first "%f" by `a` and its second by
// `b`, each shown as "%f" shows it (fixed point, six decimals). Returns the length written;
// `dst` must hold the format text plus 64 bytes per value.
std::size_t render(char *dst, const char *fmt, float a, float b = 0);

} // namespace clearsky::detail

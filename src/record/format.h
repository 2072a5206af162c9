// Values shown as the console shows them: the "%f" conversion of the C library (fixed point,
// six decimals), formed exactly with integer arithmetic.
#pragma once

#include <cstddef>

namespace clearsky::detail {

// Writes `v` as "%f" shows it (fixed point, six decimals) followed by a NUL; returns the length.
// `dst` must hold 64 bytes.
std::size_t format_f(char *dst, float v);

// Copies the format text `fmt` into `dst`, replacing its first "%f" by `a` and its second by
// `b`, each shown as "%f" shows it (fixed point, six decimals). Returns the length written;
// `dst` must hold the format text plus 64 bytes per value.
std::size_t render(char *dst, const char *fmt, float a, float b = 0);

} // namespace clearsky::detail

// A single-precision value as the C library's "%f" shows it, without going through printf.
#pragma once

#include <cstddef>

// Room that fixed_text needs: the largest float has 39 integer digits, then a sign, the point
// and six decimals.
constexpr std::size_t kFixedTextMax = 64;

// Writes `v` into `dst` (at least kFixedTextMax bytes, no terminating null) in fixed point with
// six decimals, rounded as "%f" rounds the exact binary value (ties to even): "-0.000000" for
// a negative zero or a small negative value, "inf", "-inf", "nan" and "-nan" for the special
// values. Returns the number of characters written.
std::size_t fixed_text(char *dst, float v);

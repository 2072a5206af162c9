// Two independent formulas of a record evaluated side by side in one pair of doubles. Every
// operation on a pair is the IEEE operation of each lane on its own (a sum, product or
// quotient correctly rounded to double, a conversion to float rounded to nearest), so each
// lane holds the bits that the same formula gives alone; a pair only halves the number of
// divisions and conversions that a record waits for. Products are never fused into sums here
// either (the build keeps -ffp-contract=off for vector code as for scalar code).
#pragma once

namespace clearsky::detail {

using Pair = double __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));

// Both lanes rounded to float, as they are stored, and read back as doubles.
inline Pair stored(Pair v) {
    return __builtin_convertvector(__builtin_convertvector(v, FloatPair), Pair);
}

} // namespace clearsky::detail

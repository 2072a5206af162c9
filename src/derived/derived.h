// Outputs derived from the band irradiances.
#pragma once

#include "record/model_state.h"
#include "record/pairs.h"

namespace clearsky::detail {

// ---- Procedures: each reads its inputs from `ms` and stores its results there ----
void broadband_aod(ModelState &ms);          // broadband aerosol optical depth
void horizontal_illuminance(ModelState &ms); // beam and diffuse horizontal illuminance
void horizontal_par(ModelState &ms);         // beam, diffuse and global horizontal PAR

// ---- Formulas: each takes what it uses and returns its value unrounded ----
// Defined here so that the procedures, which call them eight times each, can inline them.

// c[0] + c[1] x + ... + c[5] x^5 from the stored powers x, x2 = x^2, ... x5 = x^5, summed
// from the linear term: the coefficients of the illuminance fits. With T a Pair, two fits
// whose coefficients are the pair's lanes.
template <class T> T poly5(const T c[6], double x, double x2, double x3, double x4, double x5) {
    return c[1] * x + c[0] + c[2] * x2 + c[3] * x3 + c[4] * x4 + c[5] * x5;
}

// (c[0] + c[1] y + c[2] y2 + c[3] y3) / (1 + c[4] y + c[5] y2) from the stored powers y,
// y2 = y^2, y3 = y^3: the coefficients of the PAR fits; c is {A0, A1, A2, A3, B1, B2}. With
// T a Pair, two fits whose coefficients are the pair's lanes.
template <class T> T rational3(const T c[6], double y, double y2, double y3) {
    return (c[0] + c[1] * y + c[2] * y2 + c[3] * y3) / (1 + c[4] * y + c[5] * y2);
}

// The coefficients of two fits as the lanes of pairs.
struct PairCoefficients {
    Pair c[6];
};
inline PairCoefficients pair_coefficients(const double a[6], const double b[6]) {
    PairCoefficients p;
    for (int i = 0; i < 6; ++i)
        p.c[i] = Pair{a[i], b[i]};
    return p;
}

} // namespace clearsky::detail

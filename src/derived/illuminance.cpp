// Beam and diffuse horizontal illuminance [klux] from the band-1 irradiances and fitted
// luminous efficacies [klux per W/m2], which depend on the air mass and on the turbidity bb
// that gives the band-1 aerosol optical depth with the fixed exponent 1.3.
#include "derived/derived.h"
#include "record/model_state.h"

#include <cmath>

namespace clearsky::detail {

static const double xa0c[6] = {0.21437,    0.021878,     -0.0037737,
                               0.00032857, -0.000020789, 0.00000067972};
static const double xa1c[6] = {0.0040867, 0.031571, 0.0037634, -0.003198, 0.00056847, -0.000027302};
static const double xa2c[6] = {-0.030167, 0.013214, -0.02685, 0.0076755, -0.00093458, 0.000036227};
static const double xa3c[6] = {0.67565, -1.3181, 0.87706, -0.1964, 0.022028, -0.000846};
static const double xc0c[6] = {0.21317,    0.010589,     -0.0033043,
                               0.00041787, -0.000027531, 0.00000078175};
static const double xc1c[6] = {-0.19312, 0.16898, -0.072244, 0.013549, -0.00092559, 0.000021105};
static const double xc2c[6] = {0.034794, -0.05233, 0.023064, -0.0046273, 0.0003151, -0.0000069504};
static const double xc3c[6] = {-0.81119, 0.64533, -0.2673, 0.048401, -0.0032342, 0.000072347};

static const PairCoefficients xa01 = pair_coefficients(xa0c, xa1c);
static const PairCoefficients xa23 = pair_coefficients(xa2c, xa3c);
static const PairCoefficients xc01 = pair_coefficients(xc0c, xc1c);
static const PairCoefficients xc23 = pair_coefficients(xc2c, xc3c);

void horizontal_illuminance(ModelState &ms) {
    const double beta1 = ms.beta1, wvlth1 = ms.wvlth[1], alfa1 = ms.alfa1, am = ms.am;
    const double edir1 = ms.edir1, etot1 = ms.etot1;

    ms.bb = f32(beta1 * std::pow(wvlth1, 1.3 - alfa1));
    const double bb = ms.bb;
    ms.bb2 = f32(bb * bb);
    const double bb2 = ms.bb2;

    if (am > 11)
        ms.x = 11;
    else
        ms.x = f32(am);
    const double x = ms.x;
    ms.x2 = f32(x * x);
    const double x2 = ms.x2;
    ms.x3 = f32(x * x2);
    const double x3 = ms.x3;
    ms.x4 = f32(x * x3);
    const double x4 = ms.x4;
    ms.x5 = f32(x * x4);
    const double x5 = ms.x5;

    // The eight fits two at a time; each lane sums its fit as poly5 does.
    const Pair a01 = stored(poly5(xa01.c, x, x2, x3, x4, x5));
    const Pair a23 = stored(poly5(xa23.c, x, x2, x3, x4, x5));
    const Pair c01 = stored(poly5(xc01.c, x, x2, x3, x4, x5));
    const Pair c23 = stored(poly5(xc23.c, x, x2, x3, x4, x5));
    ms.xa0 = f32(a01[0]);
    ms.xa1 = f32(a01[1]);
    ms.xa2 = f32(a23[0]);
    ms.xa3 = f32(a23[1]);
    ms.xc0 = f32(c01[0]);
    ms.xc1 = f32(c01[1]);
    ms.xc2 = f32(c23[0]);
    ms.xc3 = f32(c23[1]);

    // rib1 = (xa0 + xa1 bb + xa2 bb2) / (1 + xa3 bb2), rig1 = (xc0 + xc1 bb + xc2 bb2) /
    // (1 + xc3 bb), side by side.
    const Pair zero = {a01[0], c01[0]}, one = {a01[1], c01[1]}, two = {a23[0], c23[0]};
    const Pair den = {a23[1] * bb2, c23[1] * bb};
    const Pair ri = stored((zero + one * bb + two * bb2) / (1 + den));
    ms.rib1 = f32(ri[0]);
    ms.rig1 = f32(ri[1]);

    // Limits of the efficacies; written so that a value that is not a number takes the lower
    // limit.
    if (!(ms.rib1 > 0)) ms.rib1 = 0;
    if (!(ms.rig1 > 0.05)) ms.rig1 = 0.05f;
    if (ms.rib1 > 0.4) ms.rib1 = 0.4f;
    if (ms.rig1 > 0.3) ms.rig1 = 0.3f;
    const double rib1 = ms.rib1, rig1 = ms.rig1;

    ms.glum = f32(etot1 * rig1);
    ms.blum = f32(edir1 * rib1);
    const double glum = ms.glum, blum = ms.blum;
    const double dlum = glum - blum;
    if (dlum < 0)
        ms.dlum = 0;
    else
        ms.dlum = f32(dlum);
}

} // namespace clearsky::detail

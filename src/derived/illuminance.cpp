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

    ms.xa0 = f32(poly5(xa0c, x, x2, x3, x4, x5));
    ms.xa1 = f32(poly5(xa1c, x, x2, x3, x4, x5));
    ms.xa2 = f32(poly5(xa2c, x, x2, x3, x4, x5));
    ms.xa3 = f32(poly5(xa3c, x, x2, x3, x4, x5));
    ms.xc0 = f32(poly5(xc0c, x, x2, x3, x4, x5));
    ms.xc1 = f32(poly5(xc1c, x, x2, x3, x4, x5));
    ms.xc2 = f32(poly5(xc2c, x, x2, x3, x4, x5));
    ms.xc3 = f32(poly5(xc3c, x, x2, x3, x4, x5));
    const double xa0 = ms.xa0, xa1 = ms.xa1, xa2 = ms.xa2, xa3 = ms.xa3;
    const double xc0 = ms.xc0, xc1 = ms.xc1, xc2 = ms.xc2, xc3 = ms.xc3;

    ms.rib1 = f32((xa0 + xa1 * bb + xa2 * bb2) / (1 + xa3 * bb2));
    ms.rig1 = f32((xc0 + xc1 * bb + xc2 * bb2) / (1 + xc3 * bb));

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

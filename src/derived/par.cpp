// Beam, diffuse and global horizontal photosynthetically active radiation [W/m2] from the
// band-1 irradiances and fitted conversion factors, which depend on the air mass and on the
// turbidity bb of the illuminance step.
#include "derived/derived.h"
#include "record/model_state.h"

namespace clearsky::detail {

static const double ya0c[6] = {0.90227, 0.29, 0.22928, -0.0046842, 0.35474, 0.19721};
static const double ya1c[6] = {-0.10591, 0.15416, -0.048486, 0.0045932, -0.29044, 0.026267};
static const double ya2c[6] = {0.47291, -0.44639, 0.1414, -0.014978, -0.37798, 0.052154};
static const double ya3c[6] = {0.077407, 0.18897, -0.072869, 0.0068684, -0.25237, 0.020566};
static const double yc0c[6] = {0.82725, 0.86015, 0.007136, 0.00020289, 0.90358, 0.015481};
static const double yc1c[6] = {-0.089088, 0.089226, -0.021442, 0.0017054, -0.28573, 0.024153};
static const double yc2c[6] = {-0.05342, -0.0034387, 0.0050661, -0.00062569, -0.32663, 0.029382};
static const double yc3c[6] = {-0.17797, 0.13134, -0.030129, 0.0023343, -0.28211, 0.023712};

static const PairCoefficients ya01 = pair_coefficients(ya0c, ya1c);
static const PairCoefficients ya23 = pair_coefficients(ya2c, ya3c);
static const PairCoefficients yc01 = pair_coefficients(yc0c, yc1c);
static const PairCoefficients yc23 = pair_coefficients(yc2c, yc3c);

void horizontal_par(ModelState &ms) {
    const double am = ms.am, bb = ms.bb, bb2 = ms.bb2;
    const double edir1 = ms.edir1, etot1 = ms.etot1;

    if (am > 15)
        ms.y = 15;
    else
        ms.y = f32(am);
    const double y = ms.y;
    ms.y2 = f32(y * y);
    const double y2 = ms.y2;
    ms.y3 = f32(y * y2);
    const double y3 = ms.y3;

    // The eight fits two at a time; each lane is the fit as rational3 forms it.
    const Pair a01 = stored(rational3(ya01.c, y, y2, y3));
    const Pair a23 = stored(rational3(ya23.c, y, y2, y3));
    const Pair c01 = stored(rational3(yc01.c, y, y2, y3));
    const Pair c23 = stored(rational3(yc23.c, y, y2, y3));
    ms.ya0 = f32(a01[0]);
    ms.ya1 = f32(a01[1]);
    ms.ya2 = f32(a23[0]);
    ms.ya3 = f32(a23[1]);
    ms.yc0 = f32(c01[0]);
    ms.yc1 = f32(c01[1]);
    ms.yc2 = f32(c23[0]);
    ms.yc3 = f32(c23[1]);

    // rpb1 = (ya0 + ya1 bb + ya2 bb2) / (1 + ya3 bb2), rpg1 the same of the yc, side by side.
    const Pair zero = {a01[0], c01[0]}, one = {a01[1], c01[1]};
    const Pair two = {a23[0], c23[0]}, three = {a23[1], c23[1]};
    const Pair rp = stored((zero + one * bb + two * bb2) / (1 + three * bb2));
    ms.rpb1 = f32(rp[0]);
    ms.rpg1 = f32(rp[1]);

    // Limits of the conversion factors; written so that a value that is not a number takes
    // the lower limit.
    if (!(ms.rpb1 > 0)) ms.rpb1 = 0;
    if (!(ms.rpg1 > 0.3)) ms.rpg1 = 0.3f;
    if (ms.rpb1 > 1.2) ms.rpb1 = 1.2f;
    if (ms.rpg1 > 1.2) ms.rpg1 = 1.2f;
    const double rpb1 = ms.rpb1, rpg1 = ms.rpg1;

    ms.gpar = f32(etot1 * rpg1);
    ms.bpar = f32(edir1 * rpb1);
    const double gpar = ms.gpar, bpar = ms.bpar;
    const double dpar = gpar - bpar;
    if (dpar < 0)
        ms.dpar = 0;
    else
        ms.dpar = f32(dpar);
}

} // namespace clearsky::detail

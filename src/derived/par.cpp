// Beam, diffuse and global horizontal photosynthetically active radiation [W/m2] from the
// band-1 irradiances and fitted conversion factors, which depend on the air mass and on the
// turbidity bb of the illuminance step.
#include "derived/derived.h"
#include "dialogue/model_state.h"

// (A0 + A1 y + A2 y^2 + A3 y^3) / (1 + B1 y + B2 y^2) with the stored powers of y; the
// coefficients are {A0, A1, A2, A3, B1, B2}.
static inline float rational3(const double c[6]) {
    const double y = ms.y, y2 = ms.y2, y3 = ms.y3;
    return f32((c[0] + c[1] * y + c[2] * y2 + c[3] * y3) / (1 + c[4] * y + c[5] * y2));
}

static const double ya0c[6] = {0.90227, 0.29, 0.22928, -0.0046842, 0.35474, 0.19721};
static const double ya1c[6] = {-0.10591, 0.15416, -0.048486, 0.0045932, -0.29044, 0.026267};
static const double ya2c[6] = {0.47291, -0.44639, 0.1414, -0.014978, -0.37798, 0.052154};
static const double ya3c[6] = {0.077407, 0.18897, -0.072869, 0.0068684, -0.25237, 0.020566};
static const double yc0c[6] = {0.82725, 0.86015, 0.007136, 0.00020289, 0.90358, 0.015481};
static const double yc1c[6] = {-0.089088, 0.089226, -0.021442, 0.0017054, -0.28573, 0.024153};
static const double yc2c[6] = {-0.05342, -0.0034387, 0.0050661, -0.00062569, -0.32663, 0.029382};
static const double yc3c[6] = {-0.17797, 0.13134, -0.030129, 0.0023343, -0.28211, 0.023712};

void PAR() {
    if (ms.am > 15)
        ms.y = 15;
    else
        ms.y = ms.am;
    ms.y2 = f32(static_cast<double>(ms.y) * ms.y);
    ms.y3 = f32(static_cast<double>(ms.y) * ms.y2);

    ms.ya0 = rational3(ya0c);
    ms.ya1 = rational3(ya1c);
    ms.ya2 = rational3(ya2c);
    ms.ya3 = rational3(ya3c);
    ms.yc0 = rational3(yc0c);
    ms.yc1 = rational3(yc1c);
    ms.yc2 = rational3(yc2c);
    ms.yc3 = rational3(yc3c);

    const double bb = ms.bb, bb2 = ms.bb2;
    ms.rpb1 = f32((ms.ya0 + ms.ya1 * bb + ms.ya2 * bb2) / (1 + ms.ya3 * bb2));
    ms.rpg1 = f32((ms.yc0 + ms.yc1 * bb + ms.yc2 * bb2) / (1 + ms.yc3 * bb2));

    // Limits of the conversion factors; written so that a value that is not a number takes
    // the lower limit.
    if (!(ms.rpb1 > 0)) ms.rpb1 = 0;
    if (!(ms.rpg1 > 0.3)) ms.rpg1 = 0.3f;
    if (ms.rpb1 > 1.2) ms.rpb1 = 1.2f;
    if (ms.rpg1 > 1.2) ms.rpg1 = 1.2f;

    ms.gpar = f32(static_cast<double>(ms.etot1) * ms.rpg1);
    ms.bpar = f32(static_cast<double>(ms.edir1) * ms.rpb1);
    const double dpar = static_cast<double>(ms.gpar) - ms.bpar;
    if (dpar < 0)
        ms.dpar = 0;
    else
        ms.dpar = f32(dpar);
}

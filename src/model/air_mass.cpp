// Relative optical air masses of the record's zenith angle and the squares that the rational
// transmittance fits use.
#include "dialogue/model_state.h"
#include "model/model.h"

#include <cmath>

// One air-mass formula m = 1 / (cos z + a * z^b / (c - z)^d), z in degrees. Every c exceeds
// 90, so the base c - z stays positive for an admitted zenith angle. Near the zenith the
// formulas dip just below 1; the air mass is never less than 1.
static float air_mass(double a, double b, double c, double d) {
    const double z = ms.z;
    const double m = 1.0 / (ms.zcos + a * std::pow(z, b) / std::pow(c - z, d));
    if (m < 1) return 1;
    return f32(m);
}

void volmek() {
    ms.am = air_mass(0.48353, 0.095846, 96.741, 1.754);
    ms.masr = f32(static_cast<double>(ms.pp0) * ms.am);
    ms.masw = air_mass(0.10648, 0.11423, 93.781, 1.9203);
    ms.maso = air_mass(1.0651, 0.6379, 101.8, 2.2694);
    ms.masa = air_mass(0.16851, 0.18198, 95.318, 1.9542);

    ms.masr2 = f32(static_cast<double>(ms.masr) * ms.masr);
    ms.maso2 = f32(static_cast<double>(ms.maso) * ms.maso);
    ms.masw2 = f32(static_cast<double>(ms.masw) * ms.masw);
    ms.uo2 = f32(static_cast<double>(ms.uo) * ms.uo);
    ms.un2 = f32(static_cast<double>(ms.un) * ms.un);
    ms.w2 = f32(static_cast<double>(ms.w) * ms.w);
    ms.am2 = f32(static_cast<double>(ms.am) * ms.am);
}

// Relative optical air masses of the record's zenith angle and the squares that the rational
// transmittance fits use.
#include "model/model.h"
#include "record/model_state.h"

#include <cmath>

namespace clearsky::detail {

// m = 1 / (cos z + a * z^b / (c - z)^d), z in degrees. Every c exceeds 90, so the base c - z
// stays positive for an admitted zenith angle. Near the zenith the formulas dip just below 1;
// the air mass is never less than 1.
double air_mass(double z, double zcos, double a, double b, double c, double d) {
    const double m = 1.0 / (zcos + a * std::pow(z, b) / std::pow(c - z, d));
    if (m < 1) return 1;
    return m;
}

void air_masses(ModelState &ms) {
    const double z = ms.z, zcos = ms.zcos, pp0 = ms.pp0;
    const double uo = ms.uo, un = ms.un, w = ms.w;

    ms.am = f32(air_mass(z, zcos, 0.48353, 0.095846, 96.741, 1.754));
    const double am = ms.am;
    ms.masr = f32(pp0 * am);
    ms.masw = f32(air_mass(z, zcos, 0.10648, 0.11423, 93.781, 1.9203));
    ms.maso = f32(air_mass(z, zcos, 1.0651, 0.6379, 101.8, 2.2694));
    ms.masa = f32(air_mass(z, zcos, 0.16851, 0.18198, 95.318, 1.9542));
    const double masr = ms.masr, maso = ms.maso, masw = ms.masw;

    ms.masr2 = f32(masr * masr);
    ms.maso2 = f32(maso * maso);
    ms.masw2 = f32(masw * masw);
    ms.uo2 = f32(uo * uo);
    ms.un2 = f32(un * un);
    ms.w2 = f32(w * w);
    ms.am2 = f32(am * am);
}

} // namespace clearsky::detail

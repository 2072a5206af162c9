// Relative optical air masses of the record's zenith angle and the squares that the rational
// transmittance fits use.
#include "model/model.h"
#include "record/model_state.h"
#include "record/pairs.h"

#include <cmath>

namespace clearsky::detail {

namespace {

// The air mass of air_mass from the two powers pow(z, b) and pow(c - z, d) of each lane: the
// formula's divisions of two air masses side by side.
Pair air_mass_of_powers(double zcos, Pair a, Pair zb, Pair czd) {
    const Pair m = 1.0 / (zcos + a * zb / czd);
    return Pair{m[0] < 1 ? 1 : m[0], m[1] < 1 ? 1 : m[1]};
}

} // namespace

// m = 1 / (cos z + a * z^b / (c - z)^d), z in degrees. Every c exceeds 90, so the base c - z
// stays positive for an admitted zenith angle. Near the zenith the formulas dip just below 1;
// the air mass is never less than 1.
double air_mass(double z, double zcos, double a, double b, double c, double d) {
    const double zb = std::pow(z, b), czd = std::pow(c - z, d);
    return air_mass_of_powers(zcos, Pair{a, a}, Pair{zb, zb}, Pair{czd, czd})[0];
}

void air_masses(ModelState &ms) {
    const double z = ms.z, zcos = ms.zcos, pp0 = ms.pp0;
    const double uo = ms.uo, un = ms.un, w = ms.w;

    // The eight powers first, one call after the other: none waits for another, and the
    // divisions that wait for them come after them all.
    const double zb_r = std::pow(z, 0.095846), czd_r = std::pow(96.741 - z, 1.754);
    const double zb_w = std::pow(z, 0.11423), czd_w = std::pow(93.781 - z, 1.9203);
    const double zb_o = std::pow(z, 0.6379), czd_o = std::pow(101.8 - z, 2.2694);
    const double zb_a = std::pow(z, 0.18198), czd_a = std::pow(95.318 - z, 1.9542);
    const Pair rw = stored(
        air_mass_of_powers(zcos, Pair{0.48353, 0.10648}, Pair{zb_r, zb_w}, Pair{czd_r, czd_w}));
    const Pair oa = stored(
        air_mass_of_powers(zcos, Pair{1.0651, 0.16851}, Pair{zb_o, zb_a}, Pair{czd_o, czd_a}));

    ms.am = f32(rw[0]);
    const double am = ms.am;
    ms.masr = f32(pp0 * am);
    ms.masw = f32(rw[1]);
    ms.maso = f32(oa[0]);
    ms.masa = f32(oa[1]);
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

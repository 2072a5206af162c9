// Aerosol optics of the two bands: Angstrom turbidity per band, the effective wavelength at
// which each band's aerosol extinction is evaluated, the aerosol beam and scattering
// transmittances, the aerosol factors of the diffuse components, and the optical depth at
// 550 nm. The per-record procedures are defined in model/steps.h; here they are called out of
// line, beside the single-band formulas.
#include "model/model.h"
#include "model/model_kept.h"
#include "model/steps.h"
#include "record/model_state.h"
#include "record/pairs.h"

#include <cmath>

namespace clearsky::detail {

void band_turbidity(ModelState &ms, ModelKept &k) {
    inlined::band_turbidity(ms, k);
}

void wavelength_fit_coefficients(ModelState &ms, ModelKept &k) {
    inlined::wavelength_fit_coefficients(ms, k);
}

void aerosol_wavelengths(ModelState &ms) {
    inlined::aerosol_wavelengths(ms);
}

void aerosol_transmittances(ModelState &ms) {
    inlined::aerosol_transmittances(ms);
}

void optical_depth_550(ModelState &ms, ModelKept &k) {
    inlined::optical_depth_550(ms, k);
}

void band_turbidity(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { band_turbidity(ms, k); });
}

void wavelength_fit_coefficients(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { wavelength_fit_coefficients(ms, k); });
}

// Aerosol beam transmittance, optical depth and scattering transmittance of one band, each
// rounded to float as stored, since each step reads the stored value of the one before. The
// floor 0.00001 keeps the optical depth finite; a transmittance that is not a number (a
// negative effective wavelength raised to a fractional power) falls to the floor too.
BandAerosol band_aerosol(double betam, double wvlth, double alfa, double pi0, double masa) {
    const double two_betam[2] = {betam, betam}, two_wvlth[2] = {wvlth, wvlth};
    const double two_alfa[2] = {alfa, alfa}, two_pi0[2] = {pi0, pi0};
    BandAerosol b[2];
    inlined::two_band_aerosol(two_betam, two_wvlth, two_alfa, two_pi0, masa, b, 0, nullptr);
    return b[0];
}

// Aerosol diffuse factor of both bands from the mass turbidity betama. The two branches meet
// at 0.2; above a mass turbidity of about 5.64 the linear branch turns negative, and it is
// used as it is.
double aerosol_diffuse_factor(double betama) {
    if (betama < 0.2) return inlined::low_diffuse_factor(betama, std::pow(betama, 0.57));
    return 4.7488 - 0.84236 * betama;
}

void optical_depth_550(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { optical_depth_550(ms, k); });
}

} // namespace clearsky::detail

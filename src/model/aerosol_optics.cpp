// Aerosol optics of the two bands: Angstrom turbidity per band, the effective wavelength at
// which each band's aerosol extinction is evaluated, the aerosol beam and scattering
// transmittances, the aerosol factors of the diffuse components, and the optical depth at
// 550 nm.
#include "model/model.h"
#include "model/model_kept.h"
#include "record/model_state.h"
#include "record/pairs.h"

#include <cmath>

namespace clearsky::detail {

// Band 2 takes the record's turbidity coefficient; band 1 the one whose Angstrom law
// beta1 * lambda^-alfa1 meets the band-2 law at the band limit 0.7 um.
void band_turbidity(ModelState &ms, ModelKept &k) {
    const double beta = ms.beta, alfa1 = ms.alfa1, alfa2 = ms.alfa2;
    ms.beta2 = f32(beta);
    ms.beta1 = f32(beta);
    ms.difal = f32(alfa1 - alfa2);
    const double difal = ms.difal;
    if (std::fabs(difal) > 0.001)
        ms.beta1 =
            f32(beta *
                k.band_limit_power.get({difal}, [=](Power &p) { p.v = std::pow(0.7, difal); }).v);
}

void band_turbidity(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { band_turbidity(ms, k); });
}

void wavelength_fit_coefficients(ModelState &ms, ModelKept &k) {
    const double alfa1 = ms.alfa1, alfa2 = ms.alfa2;
    ms.alfa12 = f32(alfa1 * alfa1);
    ms.alfa22 = f32(alfa2 * alfa2);

    // For an exponent within 0.001 of 1.3 the fits' values at exactly 1.3 are used.
    const double a1 = alfa1, a12 = ms.alfa12;
    if (std::fabs(a1 - 1.3) <= 0.001) {
        ms.al0[1] = 0.544474f;
        ms.al1[1] = 0.00877874f;
        ms.al2[1] = 0.196771f;
        ms.al3[1] = 0.294559f;
    } else {
        const WavelengthFit &f = k.wavelength_fit1.get({a1, a12}, [=](WavelengthFit &c) {
            c.al0 = f32(0.57664 - 0.024743 * a1);
            c.al1 = f32((0.093942 - 0.2269 * a1 + 0.12848 * a12) / (1 + 0.6418 * a1));
            c.al2 = f32((-0.093819 + 0.36668 * a1 - 0.12775 * a12) / (1 - 0.11651 * a1));
            c.al3 = f32(a1 * (0.15232 - 0.087214 * a1 + 0.012664 * a12) /
                        (1 - 0.90454 * a1 + 0.26167 * a12));
        });
        ms.al0[1] = f.al0;
        ms.al1[1] = f.al1;
        ms.al2[1] = f.al2;
        ms.al3[1] = f.al3;
    }

    const double a2 = alfa2, a22 = ms.alfa22;
    if (std::fabs(a2 - 1.3) <= 0.001) {
        ms.al0[2] = 1.038076f;
        ms.al1[2] = -0.105559f;
        ms.al2[2] = 0.0643067f;
        ms.al3[2] = -0.109243f;
    } else {
        const WavelengthFit &f = k.wavelength_fit2.get({a2, a22}, [=](WavelengthFit &c) {
            c.al0 = f32((1.183 - 0.022989 * a2 + 0.020829 * a22) / (1 + 0.11133 * a2));
            c.al1 = f32((-0.50003 - 0.18329 * a2 + 0.23835 * a22) / (1 + 1.6756 * a2));
            c.al2 = f32((-0.50001 + 1.1414 * a2 + 0.0083589 * a22) / (1 + 11.168 * a2));
            c.al3 = f32((-0.70003 - 0.73587 * a2 + 0.51509 * a22) / (1 + 4.7665 * a2));
        });
        ms.al0[2] = f.al0;
        ms.al1[2] = f.al1;
        ms.al2[2] = f.al2;
        ms.al3[2] = f.al3;
    }
}

void wavelength_fit_coefficients(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { wavelength_fit_coefficients(ms, k); });
}

// Aerosol mass turbidities along the beam and each band's effective wavelength [um], a fit
// of ln(1 + mass turbidity). The band-2 denominator (linear in alm2) can reach zero for
// exponents below about 2.08 at large turbidities; it is left unguarded.
void aerosol_wavelengths(ModelState &ms) {
    const double masa = ms.masa, beta1 = ms.beta1, beta2 = ms.beta2;
    // Fit coefficients, index 1 for band 1 and 2 for band 2.
    const double al0[3] = {0, ms.al0[1], ms.al0[2]}, al1[3] = {0, ms.al1[1], ms.al1[2]};
    const double al2[3] = {0, ms.al2[1], ms.al2[2]}, al3[3] = {0, ms.al3[1], ms.al3[2]};

    ms.betam1 = f32(masa * beta1);
    ms.betam2 = f32(masa * beta2);
    ms.betama = ms.betam2;
    const double betam1 = ms.betam1, betam2 = ms.betam2;

    ms.alm1 = f32(std::log(1 + betam1));
    ms.alm2 = f32(std::log(1 + betam2));
    const double alm1 = ms.alm1, alm2 = ms.alm2;
    ms.alm12 = f32(alm1 * alm1);
    ms.alm22 = f32(alm2 * alm2);
    const double alm12 = ms.alm12, alm22 = ms.alm22;

    ms.wvlth[1] = f32((al0[1] + al1[1] * alm1 + al2[1] * alm12) / (1 + al3[1] * alm12));
    ms.wvlth[2] = f32((al0[2] + al1[2] * alm2 + al2[2] * alm22) / (1 + al3[2] * alm2));
}

namespace {

// The aerosol diffuse factor below a mass turbidity betama of 0.2, from the power
// q = betama^0.57.
double low_diffuse_factor(double betama, double q) {
    return std::exp((0.606 - 2.9998 * q) / (0.2 - betama)) + 4.58033;
}

// The aerosol beam transmittance of a band from its value t before the floor.
float floored_transmittance(double t) {
    float trana = 0.00001f;
    if (t > 0.00001) trana = f32(t);
    if (trana >= 1) trana = 1;
    return trana;
}

// band_aerosol of two bands and, when `ratio` is given, aerosol_diffuse_factor(betama), with
// each library call of one band beside the same call of the other and the diffuse factor's
// calls among them: none of these waits for another, and given one after the other the
// processor overlaps them. Every value is formed as band_aerosol and aerosol_diffuse_factor
// form it.
[[gnu::always_inline]] inline void two_band_aerosol(const double betam[2], const double wvlth[2],
                                                    const double alfa[2], const double pi0[2],
                                                    double masa, BandAerosol b[2], double betama,
                                                    double *ratio, double *ta25 = nullptr) {
    const bool low = ratio != nullptr && betama < 0.2;
    const double p1 = std::pow(wvlth[0], alfa[0]);
    const double p2 = std::pow(wvlth[1], alfa[1]);
    double q = 0;
    if (low) q = std::pow(betama, 0.57);
    const Pair e = -Pair{betam[0], betam[1]} / Pair{p1, p2};
    const double t1 = std::exp(e[0]);
    const double t2 = std::exp(e[1]);
    if (low) {
        *ratio = low_diffuse_factor(betama, q);
    } else if (ratio != nullptr) {
        *ratio = aerosol_diffuse_factor(betama);
    }
    b[0].trana = floored_transmittance(t1);
    b[1].trana = floored_transmittance(t2);
    const double l1 = std::log(static_cast<double>(b[0].trana));
    const double l2 = std::log(static_cast<double>(b[1].trana));
    // The powers of the Rayleigh diffuse's aerosol factors, which the rest does not wait for.
    if (ta25 != nullptr) {
        ta25[0] = std::pow(static_cast<double>(b[0].trana), 0.55);
        ta25[1] = std::pow(static_cast<double>(b[1].trana), 0.55);
    }
    const Pair taua = stored(-Pair{l1, l2} / masa);
    b[0].taua = f32(taua[0]);
    b[1].taua = f32(taua[1]);
    const double d1 = std::exp(-masa * taua[0] * pi0[0]);
    const double d2 = std::exp(-masa * taua[1] * pi0[1]);
    b[0].trand = f32(d1);
    b[1].trand = f32(d2);
}

} // namespace

// Aerosol beam transmittance, optical depth and scattering transmittance of one band, each
// rounded to float as stored, since each step reads the stored value of the one before. The
// floor 0.00001 keeps the optical depth finite; a transmittance that is not a number (a
// negative effective wavelength raised to a fractional power) falls to the floor too.
BandAerosol band_aerosol(double betam, double wvlth, double alfa, double pi0, double masa) {
    const double two_betam[2] = {betam, betam}, two_wvlth[2] = {wvlth, wvlth};
    const double two_alfa[2] = {alfa, alfa}, two_pi0[2] = {pi0, pi0};
    BandAerosol b[2];
    two_band_aerosol(two_betam, two_wvlth, two_alfa, two_pi0, masa, b, 0, nullptr);
    return b[0];
}

// Aerosol diffuse factor of both bands from the mass turbidity betama. The two branches meet
// at 0.2; above a mass turbidity of about 5.64 the linear branch turns negative, and it is
// used as it is.
double aerosol_diffuse_factor(double betama) {
    if (betama < 0.2) return low_diffuse_factor(betama, std::pow(betama, 0.57));
    return 4.7488 - 0.84236 * betama;
}

void aerosol_transmittances(ModelState &ms) {
    const double beta = ms.beta, masa = ms.masa, betama = ms.betama;
    const double betam[2] = {ms.betam1, ms.betam2}, wvlth[2] = {ms.wvlth[1], ms.wvlth[2]};
    const double alfa[2] = {ms.alfa1, ms.alfa2}, pi0[2] = {ms.pi01, ms.pi02};

    // A clean atmosphere lets everything through.
    BandAerosol b[2];
    double ratio = 0;
    double ta25[2] = {1, 1}; // pow(1, 0.55) of a clean atmosphere
    if (beta > 0)
        two_band_aerosol(betam, wvlth, alfa, pi0, masa, b, betama, &ratio, ta25);
    else
        ratio = aerosol_diffuse_factor(betama);
    ms.trana1 = b[0].trana;
    ms.taua1 = b[0].taua;
    ms.trand1 = b[0].trand;
    ms.trana2 = b[1].trana;
    ms.taua2 = b[1].taua;
    ms.trand2 = b[1].trand;
    const double trand1 = ms.trand1, trand2 = ms.trand2;

    ms.ta125 = f32(ta25[0]);
    ms.tad125 = f32(1 - std::pow(trand1, 0.15));
    ms.ta225 = f32(ta25[1]);
    ms.tad225 = f32(1 - std::pow(trand2, 0.15));

    ms.ratio = f32(ratio);
}

// Aerosol optical depth at 550 nm from the band-2 Angstrom law.
void optical_depth_550(ModelState &ms, ModelKept &k) {
    const double beta = ms.beta, alfa2 = ms.alfa2;
    ms.tau550 =
        f32(beta /
            k.wavelength_550_power.get({alfa2}, [=](Power &p) { p.v = std::pow(0.55, alfa2); }).v);
}

void optical_depth_550(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { optical_depth_550(ms, k); });
}

} // namespace clearsky::detail

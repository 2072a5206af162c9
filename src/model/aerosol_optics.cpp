// Aerosol optics of the two bands: Angstrom turbidity per band, the effective wavelength at
// which each band's aerosol extinction is evaluated, the aerosol beam and scattering
// transmittances, the aerosol factors of the diffuse components, and the optical depth at
// 550 nm.
#include "dialogue/model_state.h"
#include "model/model.h"

#include <cmath>

// Band 2 takes the record's turbidity coefficient; band 1 the one whose Angstrom law
// beta1 * lambda^-alfa1 meets the band-2 law at the band limit 0.7 um.
void band_turbidity() {
    ms.beta2 = ms.beta;
    ms.beta1 = ms.beta;
    ms.difal = f32(static_cast<double>(ms.alfa1) - ms.alfa2);
    if (std::fabs(ms.difal) > 0.001) ms.beta1 = f32(ms.beta * std::pow(0.7, ms.difal));
}

void coeff_of_alpha() {
    ms.alfa12 = f32(static_cast<double>(ms.alfa1) * ms.alfa1);
    ms.alfa22 = f32(static_cast<double>(ms.alfa2) * ms.alfa2);

    // For an exponent within 0.001 of 1.3 the fits' values at exactly 1.3 are used.
    const double a1 = ms.alfa1, a12 = ms.alfa12;
    if (std::fabs(a1 - 1.3) <= 0.001) {
        ms.al0[1] = 0.544474f;
        ms.al1[1] = 0.00877874f;
        ms.al2[1] = 0.196771f;
        ms.al3[1] = 0.294559f;
    } else {
        ms.al0[1] = f32(0.57664 - 0.024743 * a1);
        ms.al1[1] = f32((0.093942 - 0.2269 * a1 + 0.12848 * a12) / (1 + 0.6418 * a1));
        ms.al2[1] = f32((-0.093819 + 0.36668 * a1 - 0.12775 * a12) / (1 - 0.11651 * a1));
        ms.al3[1] = f32(a1 * (0.15232 - 0.087214 * a1 + 0.012664 * a12) /
                        (1 - 0.90454 * a1 + 0.26167 * a12));
    }

    const double a2 = ms.alfa2, a22 = ms.alfa22;
    if (std::fabs(a2 - 1.3) <= 0.001) {
        ms.al0[2] = 1.038076f;
        ms.al1[2] = -0.105559f;
        ms.al2[2] = 0.0643067f;
        ms.al3[2] = -0.109243f;
    } else {
        ms.al0[2] = f32((1.183 - 0.022989 * a2 + 0.020829 * a22) / (1 + 0.11133 * a2));
        ms.al1[2] = f32((-0.50003 - 0.18329 * a2 + 0.23835 * a22) / (1 + 1.6756 * a2));
        ms.al2[2] = f32((-0.50001 + 1.1414 * a2 + 0.0083589 * a22) / (1 + 11.168 * a2));
        ms.al3[2] = f32((-0.70003 - 0.73587 * a2 + 0.51509 * a22) / (1 + 4.7665 * a2));
    }
}

// Aerosol mass turbidities along the beam and each band's effective wavelength [um], a fit
// of ln(1 + mass turbidity). The band-2 denominator (linear in alm2) can reach zero for
// exponents below about 2.08 at large turbidities; it is left unguarded.
void aerosol_wavelengths() {
    ms.betam1 = f32(static_cast<double>(ms.masa) * ms.beta1);
    ms.betam2 = f32(static_cast<double>(ms.masa) * ms.beta2);
    ms.betama = ms.betam2;

    ms.alm1 = f32(std::log(1 + static_cast<double>(ms.betam1)));
    ms.alm2 = f32(std::log(1 + static_cast<double>(ms.betam2)));
    ms.alm12 = f32(static_cast<double>(ms.alm1) * ms.alm1);
    ms.alm22 = f32(static_cast<double>(ms.alm2) * ms.alm2);

    const double alm1 = ms.alm1, alm12 = ms.alm12;
    const double alm2 = ms.alm2, alm22 = ms.alm22;
    ms.wvlth[1] = f32((ms.al0[1] + ms.al1[1] * alm1 + ms.al2[1] * alm12) / (1 + ms.al3[1] * alm12));
    ms.wvlth[2] = f32((ms.al0[2] + ms.al1[2] * alm2 + ms.al2[2] * alm22) / (1 + ms.al3[2] * alm2));
}

// Aerosol beam transmittance, optical depth and scattering transmittance of one band. The
// floor 0.00001 keeps the optical depth finite; a transmittance that is not a number (a
// negative effective wavelength raised to a fractional power) falls to the floor too.
static void band_aerosol(double betam, double wvlth, double alfa, double pi0, float &trana,
                         float &taua, float &trand) {
    const double t = std::exp(-betam / std::pow(wvlth, alfa));
    if (t > 0.00001)
        trana = f32(t);
    else
        trana = 0.00001f;
    if (trana >= 1) trana = 1;
    const double masa = ms.masa;
    taua = f32(-std::log(static_cast<double>(trana)) / masa);
    trand = f32(std::exp(-masa * taua * pi0));
}

void aerosol_albedos_trans_2bands() {
    ms.trana1 = 1;
    ms.trana2 = 1;
    ms.trand1 = 1;
    ms.trand2 = 1;
    ms.taua1 = 0;
    ms.taua2 = 0;
    if (ms.beta > 0) {
        band_aerosol(ms.betam1, ms.wvlth[1], ms.alfa1, ms.pi01, ms.trana1, ms.taua1, ms.trand1);
        band_aerosol(ms.betam2, ms.wvlth[2], ms.alfa2, ms.pi02, ms.trana2, ms.taua2, ms.trand2);
    }

    ms.ta125 = f32(std::pow(static_cast<double>(ms.trana1), 0.55));
    ms.tad125 = f32(1 - std::pow(static_cast<double>(ms.trand1), 0.15));
    ms.ta225 = f32(std::pow(static_cast<double>(ms.trana2), 0.55));
    ms.tad225 = f32(1 - std::pow(static_cast<double>(ms.trand2), 0.15));

    // Aerosol diffuse factor of both bands. The two branches meet at 0.2; above a mass
    // turbidity of about 5.64 the linear branch turns negative, and it is used as it is.
    const double betama = ms.betama;
    if (ms.betama < 0.2)
        ms.ratio =
            f32(std::exp((0.606 - 2.9998 * std::pow(betama, 0.57)) / (0.2 - betama)) + 4.58033);
    else
        ms.ratio = f32(4.7488 - 0.84236 * betama);
}

// Aerosol optical depth at 550 nm from the band-2 Angstrom law.
void optical_depth_550() {
    ms.tau550 = f32(ms.beta / std::pow(0.55, ms.alfa2));
}

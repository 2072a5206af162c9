// The model's per-record procedures as inline functions: the model's run (irradiance.cpp) takes
// them into one body, where the compiler keeps the values that one step stores and the next
// reads in registers and orders the work of all of them together, and no step's results pass
// through the stack. The procedures of model.h and model_kept.h are these same functions, called
// out of line.
#pragma once

#include "model/model.h"
#include "model/model_kept.h"
#include "record/model_state.h"
#include "record/pairs.h"

#include <cmath>

namespace clearsky::detail::inlined {

// ---- Air masses (air_mass.cpp): relative optical air masses of the record's zenith angle and
// the squares that the rational transmittance fits use.

// The air mass of air_mass from the two powers pow(z, b) and pow(c - z, d) of each lane: the
// formula's divisions of two air masses side by side.
inline Pair air_mass_of_powers(double zcos, Pair a, Pair zb, Pair czd) {
    const Pair m = 1.0 / (zcos + a * zb / czd);
    return Pair{m[0] < 1 ? 1 : m[0], m[1] < 1 ? 1 : m[1]};
}

[[gnu::always_inline]] inline void air_masses(ModelState &ms) {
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

// ---- Gas transmittances (band_transmittance.cpp): Rayleigh, mixed-gas, ozone, nitrogen-dioxide
// and water-vapour transmittances of the two bands, along the beam and, for NO2 and water
// vapour, at the diffuse air mass amd.

[[gnu::always_inline]] inline void gas_transmittances_band1(ModelState &ms, ModelKept &k) {
    const double masr = ms.masr, masr2 = ms.masr2;
    const double masw = ms.masw, masw2 = ms.masw2;
    const double maso = ms.maso, maso2 = ms.maso2;
    const double uo = ms.uo, uo2 = ms.uo2;
    const double un = ms.un, un2 = ms.un2;
    const double w = ms.w;
    const double amd = ms.amd, amd2 = ms.amd2;

    ms.tranr1 = f32((1 + 1.8169 * masr - 0.033454 * masr2) / (1 + 2.063 * masr + 0.31978 * masr2));
    ms.trang1 =
        f32((1 + 0.95885 * masr + 0.012871 * masr2) / (1 + 0.96321 * masr + 0.015455 * masr2));

    // Ozone absorbs only above a trace amount of 0.01 atm-cm.
    ms.trano1 = 1;
    if (uo > 0.01) {
        const FitCoefficients &o = k.ozone_fit.get({uo, uo2}, [=](FitCoefficients &f) {
            f.c1 = f32(uo * (10.979 - 8.5421 * uo) / (1 + 2.0115 * uo + 40.189 * uo2));
            f.c2 = f32(uo * (-0.027589 - 0.005138 * uo) / (1 - 2.4857 * uo + 13.942 * uo2));
            f.c3 = f32(uo * (10.995 - 5.5001 * uo) / (1 + 1.6784 * uo + 42.406 * uo2));
        });
        const double o1 = o.c1, o2 = o.c2, o3 = o.c3;
        ms.trano1 = f32((1 + o1 * maso + o2 * maso2) / (1 + o3 * maso));
    }

    // Nitrogen dioxide; the fit is capped at 1 (it rises above 1 at large air masses).
    const FitCoefficients &n = k.no2_fit.get({un, un2}, [=](FitCoefficients &f) {
        f.c1 = f32((0.17499 + 41.654 * un - 2146.4 * un2) / (1 + 22295 * un2));
        f.c2 = f32(un * (-1.2134 + 59.324 * un) / (1 + 8847.8 * un2));
        f.c3 = f32((0.17499 + 61.658 * un + 9196.4 * un2) / (1 + 74109 * un2));
    });
    const double n1 = n.c1, n2 = n.c2, n3 = n.c3;
    const double beam = (1 + n1 * masw + n2 * masw2) / (1 + n3 * masw);
    if (beam < 1)
        ms.trann1 = f32(beam);
    else
        ms.trann1 = 1;
    const double diffuse = (1 + n1 * amd + n2 * amd2) / (1 + n3 * amd);
    if (diffuse < 1)
        ms.tnp1 = f32(diffuse);
    else
        ms.tnp1 = 1;

    // Water vapour, uncapped.
    const FitCoefficients &v = k.water_fit1.get({w}, [=](FitCoefficients &f) {
        f.c1 = f32(w * (0.065445 + 0.00029901 * w) / (1 + 1.2728 * w));
        f.c2 = f32(w * (0.065687 + 0.0013218 * w) / (1 + 1.2008 * w));
    });
    const double v1 = v.c1, v2 = v.c2;
    ms.tranw1 = f32((1 + v1 * masw) / (1 + v2 * masw));
    ms.twp1 = f32((1 + v1 * amd) / (1 + v2 * amd));
}

[[gnu::always_inline]] inline void gas_transmittances_band2(ModelState &ms, ModelKept &k) {
    const double masr = ms.masr, masr2 = ms.masr2;
    const double masw = ms.masw, masw2 = ms.masw2;
    const double w = ms.w, w2 = ms.w2;
    const double amd = ms.amd, amd2 = ms.amd2;

    ms.tranr2 = f32((1 - 0.010394 * masr) / (1 - 0.00011042 * masr2));
    ms.trang2 = f32((1 + 0.27284 * masr - 0.00063699 * masr2) / (1 + 0.30306 * masr));

    // No ozone or NO2 absorption above 0.7 um; water vapour only when there is some.
    ms.trano2 = 1;
    ms.trann2 = 1;
    ms.tnp2 = 1;
    ms.tranw2 = 1;
    ms.twp2 = 1;
    if (w > 0) {
        const FitCoefficients &q = k.water_fit2.get({w, w2}, [=](FitCoefficients &f) {
            f.c1 = f32(w * (19.566 - 1.6506 * w + 1.0672 * w2) / (1 + 5.4248 * w + 1.6005 * w2));
            f.c2 =
                f32(w * (0.50158 - 0.14732 * w + 0.047584 * w2) / (1 + 1.1811 * w + 1.0699 * w2));
            f.c3 = f32(w * (21.286 - 0.39232 * w + 1.2692 * w2) / (1 + 4.8318 * w + 1.412 * w2));
            f.c4 =
                f32(w * (0.70992 - 0.23155 * w + 0.096514 * w2) / (1 + 0.44907 * w + 0.75425 * w2));
        });
        const double q1 = q.c1, q2 = q.c2, q3 = q.c3, q4 = q.c4;
        ms.tranw2 = f32((1 + q1 * masw + q2 * masw2) / (1 + q3 * masw + q4 * masw2));
        ms.twp2 = f32((1 + q1 * amd + q2 * amd2) / (1 + q3 * amd + q4 * amd2));
    }
}

// ---- Aerosol optics (aerosol_optics.cpp): Angstrom turbidity per band, the effective
// wavelengths, the aerosol beam and scattering transmittances, the aerosol factors of the
// diffuse components, and the optical depth at 550 nm.

// Band 2 takes the record's turbidity coefficient; band 1 the one whose Angstrom law
// beta1 * lambda^-alfa1 meets the band-2 law at the band limit 0.7 um.
[[gnu::always_inline]] inline void band_turbidity(ModelState &ms, ModelKept &k) {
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

[[gnu::always_inline]] inline void wavelength_fit_coefficients(ModelState &ms, ModelKept &k) {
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

// Aerosol mass turbidities along the beam and each band's effective wavelength [um], a fit
// of ln(1 + mass turbidity). The band-2 denominator (linear in alm2) can reach zero for
// exponents below about 2.08 at large turbidities; it is left unguarded.
[[gnu::always_inline]] inline void aerosol_wavelengths(ModelState &ms) {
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

// The aerosol diffuse factor below a mass turbidity betama of 0.2, from the power
// q = betama^0.57.
inline double low_diffuse_factor(double betama, double q) {
    return std::exp((0.606 - 2.9998 * q) / (0.2 - betama)) + 4.58033;
}

// The aerosol beam transmittance of a band from its value t before the floor.
inline float floored_transmittance(double t) {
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

[[gnu::always_inline]] inline void aerosol_transmittances(ModelState &ms) {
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
[[gnu::always_inline]] inline void optical_depth_550(ModelState &ms, ModelKept &k) {
    const double beta = ms.beta, alfa2 = ms.alfa2;
    ms.tau550 =
        f32(beta /
            k.wavelength_550_power.get({alfa2}, [=](Power &p) { p.v = std::pow(0.55, alfa2); }).v);
}

} // namespace clearsky::detail::inlined

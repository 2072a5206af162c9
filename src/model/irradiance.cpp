// Beam and diffuse irradiance of each band, the light reflected between ground and sky, the
// broadband totals, and the driver that runs the whole model for one record. Irradiances are
// in W/m2.
#include "derived/derived.h"
#include "model/model.h"
#include "model/model_kept.h"
#include "model/steps.h"
#include "record/model_state.h"

#include <cmath>

namespace clearsky::detail {

// The record's fields of one band: what the band's irradiance reads and where it stores.
struct BandFields {
    using F = float ModelState::*;
    F share;                                       // F1 or F2
    F trano, trang, tnp, twp, trann, tranw, tranr; // gas and Rayleigh transmittances
    F trana, ta25, tad25, br;                      // aerosol factors, Rayleigh forward share
    F esc, ehor, tran, tranp, enorm, edifr, edifa; // results
    F edif0, edir;
};

using M = ModelState;

constexpr BandFields kBand1 = {
    &M::F1,     &M::trano1, &M::trang1, &M::tnp1,   &M::twp1,   &M::trann1, &M::tranw1,
    &M::tranr1, &M::trana1, &M::ta125,  &M::tad125, &M::br1,    &M::esc1,   &M::ehor1,
    &M::tran1,  &M::tranp1, &M::enorm1, &M::edifr1, &M::edifa1, &M::edif10, &M::edir1};
constexpr BandFields kBand2 = {
    &M::F2,     &M::trano2, &M::trang2, &M::tnp2,   &M::twp2,   &M::trann2, &M::tranw2,
    &M::tranr2, &M::trana2, &M::ta225,  &M::tad225, &M::br2,    &M::esc2,   &M::ehor2,
    &M::tran2,  &M::tranp2, &M::enorm2, &M::edifr2, &M::edifa2, &M::edif20, &M::edir2};

// Beam normal, beam horizontal and diffuse horizontal irradiance of one band (below 0.7 um:
// kBand1, above: kBand2) over a non-reflecting ground: the band's share of the extraterrestrial
// irradiance through the gas, Rayleigh and aerosol transmittances, the diffuse as Rayleigh and
// aerosol scattering of it.
// Inlined at both calls, so that the fields are constant offsets as in a procedure per band.
[[gnu::always_inline]] static inline void band_irradiance(ModelState &ms, const BandFields &b) {
    const double en0 = ms.en0, share = ms.*b.share, zcos = ms.zcos;
    const double trano = ms.*b.trano, trang = ms.*b.trang, tnp = ms.*b.tnp, twp = ms.*b.twp;
    const double trann = ms.*b.trann, tranw = ms.*b.tranw, tranr = ms.*b.tranr;
    const double trana = ms.*b.trana, ta25 = ms.*b.ta25, tad25 = ms.*b.tad25;
    const double br = ms.*b.br, ba = ms.ba, ratio = ms.ratio;

    ms.*b.esc = f32(en0 * share);
    const double esc = ms.*b.esc;
    ms.*b.ehor = f32(esc * zcos);
    ms.*b.tran = f32(trano * trang);
    ms.*b.tranp = f32(tnp * twp);
    const double ehor = ms.*b.ehor, tran = ms.*b.tran, tranp = ms.*b.tranp;

    ms.*b.enorm = f32(tran * trann * tranw * tranr * trana * esc);
    ms.*b.edifr = f32(br * tran * tranp * (1 - tranr) * ta25 * ehor);
    ms.*b.edifa = f32(ba * tranp * tad25 * tran * (tranr * ratio) * ehor);
    const double enorm = ms.*b.enorm, edifr = ms.*b.edifr, edifa = ms.*b.edifa;

    ms.*b.edif0 = f32(edifr + edifa);
    ms.*b.edir = f32(enorm * zcos);
}

// Aerosol forward-scattering factor of both bands: 1 in a clean atmosphere.
double aerosol_forward_scattering(double beta, double zcos) {
    if (beta > 0) return 1 - std::exp(-0.6931 - 1.8326 * zcos);
    return 1;
}

// Rayleigh forward-scattering factor of band 1 from the air mass and its square (band 2 has
// the constant 0.588).
double rayleigh_forward_scattering1(double am, double am2) {
    return 0.4625 * (1.0024 - 0.0055808 * am + 0.000051487 * am2);
}

// Sky albedos of the two bands as fits of each band's turbidity coefficient and exponent.
double sky_albedo1(double alfa1, double beta1) {
    return (0.13363 + 0.00077358 * alfa1 +
            beta1 * (0.37567 + 0.22946 * alfa1) / (1 - 0.10832 * alfa1)) /
           (1 + beta1 * (0.84057 + 0.68683 * alfa1) / (1 - 0.08158 * alfa1));
}

double sky_albedo2(double alfa2, double beta2) {
    return (0.010191 + 0.00085547 * alfa2 +
            beta2 * (0.14618 + 0.062758 * alfa2) / (1 - 0.19402 * alfa2)) /
           (1 + beta2 * (0.58101 + 0.17426 * alfa2) / (1 - 0.17586 * alfa2));
}

// Air-mass correction of the band-1 sky albedo from the record's beta (not beta1) and the air
// mass limited to 6; every value rounded to float as stored, since each step reads the stored
// value of the ones before.
// Inlined into the model's run, so that the result is not passed through memory.
[[gnu::always_inline]] static inline SkyAlbedoCorrection sky_correction(double beta, double am,
                                                                        ModelKept &kept) {
    SkyAlbedoCorrection c;
    const CorrectionTerms &t = kept.correction_terms.get({beta}, [=](CorrectionTerms &k) {
        k.bet22 = f32(beta * beta);
        const double bet22 = k.bet22;
        k.r1a0 = f32((0.02255 + 0.27375 * beta - 0.41817 * bet22) / (1 + 4.5555 * beta));
        k.r1a1 = f32((0.044773 + 0.15345 * beta - 0.30157 * bet22) / (1 + 3.4223 * beta));
    });
    c.bet22 = t.bet22;
    if (am > 6)
        c.am6 = 6;
    else
        c.am6 = f32(am);
    const double am6 = c.am6;
    c.r1a0 = t.r1a0;
    c.r1a1 = t.r1a1;
    const double r1a0 = c.r1a0, r1a1 = c.r1a1;
    c.r1corr = f32((1 + r1a0 * (am6 - 1)) / (1 + r1a1 * am6));
    return c;
}

SkyAlbedoCorrection sky_albedo_correction(double beta, double am, ModelKept &kept) {
    return sky_correction(beta, am, kept);
}

SkyAlbedoCorrection sky_albedo_correction(double beta, double am) {
    return with_kept<ModelKept>(
        [&](ModelKept &kept) { return sky_albedo_correction(beta, am, kept); });
}

// Light of one band reflected by the ground and scattered back by the sky, summed as the
// geometric series r / (1 - r) of the beam and diffuse light reaching the ground; every value
// rounded to float as stored, since each step reads the stored value of the one before.
GroundSkyReflection ground_sky_reflection(double rsky, double rog, double edir, double edif0) {
    GroundSkyReflection g;
    g.r = f32(rsky * rog);
    const double r = g.r;
    g.edifd = f32(r * (edir + edif0) / (1 - r));
    const double edifd = g.edifd;
    g.edif = f32(edif0 + edifd);
    const double edif = g.edif;
    g.etot = f32(edif + edir);
    return g;
}

// The model up to the broadband totals, with the thread's store of kept values.
static void run_bands(ModelState &ms, ModelKept &kept) {
    const double amd = ms.amd, beta = ms.beta, zcos = ms.zcos, rog = ms.rog;
    const double alfa1 = ms.alfa1, alfa2 = ms.alfa2;

    ms.amd2 = f32(amd * amd);
    inlined::band_turbidity(ms, kept);
    inlined::air_masses(ms);
    inlined::gas_transmittances_band1(ms, kept);
    inlined::gas_transmittances_band2(ms, kept);
    inlined::wavelength_fit_coefficients(ms, kept);
    inlined::aerosol_wavelengths(ms);

    // Forward-scattering factors: aerosol (both bands) and Rayleigh.
    const double am = ms.am, am2 = ms.am2;
    ms.ba = f32(aerosol_forward_scattering(beta, zcos));
    ms.br1 = f32(rayleigh_forward_scattering1(am, am2));
    ms.br2 = 0.588f;

    inlined::aerosol_transmittances(ms);
    inlined::optical_depth_550(ms, kept);

    // Sky albedos, band 1 with its air-mass correction.
    const double beta1 = ms.beta1, beta2 = ms.beta2;
    const SkyAlbedos &s = kept.sky_albedos.get({alfa1, beta1, alfa2, beta2}, [=](SkyAlbedos &a) {
        a.rsky1 = f32(sky_albedo1(alfa1, beta1));
        a.rsky2 = f32(sky_albedo2(alfa2, beta2));
    });
    ms.rsky1 = s.rsky1;
    ms.rsky2 = s.rsky2;
    const SkyAlbedoCorrection c = sky_correction(beta, am, kept);
    ms.bet22 = c.bet22;
    ms.am6 = c.am6;
    ms.r1a0 = c.r1a0;
    ms.r1a1 = c.r1a1;
    ms.r1corr = c.r1corr;
    const double rsky1 = ms.rsky1, r1corr = ms.r1corr;
    ms.rsky1 = f32(rsky1 * r1corr);

    band_irradiance(ms, kBand1);
    band_irradiance(ms, kBand2);

    // Ground-sky reflection of each band.
    const GroundSkyReflection g1 = ground_sky_reflection(ms.rsky1, rog, ms.edir1, ms.edif10);
    ms.r1 = g1.r;
    ms.edifd1 = g1.edifd;
    ms.edif1 = g1.edif;
    ms.etot1 = g1.etot;
    const GroundSkyReflection g2 = ground_sky_reflection(ms.rsky2, rog, ms.edir2, ms.edif20);
    ms.r2 = g2.r;
    ms.edifd2 = g2.edifd;
    ms.edif2 = g2.edif;
    ms.etot2 = g2.etot;

    // Broadband totals: beam normal, diffuse horizontal and global horizontal.
    const double enorm1 = ms.enorm1, enorm2 = ms.enorm2;
    const double edif1 = ms.edif1, edif2 = ms.edif2, etot1 = ms.etot1, etot2 = ms.etot2;
    ms.ebn = f32(enorm1 + enorm2);
    ms.DNI = ms.ebn;
    ms.Dif = f32(edif1 + edif2);
    ms.Glo = f32(etot1 + etot2);
}

void run_bands(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &kept) { run_bands(ms, kept); });
}

void run_model(ModelState &ms) {
    run_bands(ms);
    broadband_aod(ms);
    horizontal_illuminance(ms);
    horizontal_par(ms);
}

} // namespace clearsky::detail

// Beam and diffuse irradiance of each band, the light reflected between ground and sky, the
// broadband totals, and the driver that runs the whole model for one record. Irradiances are
// in W/m2.
#include "derived/derived.h"
#include "model/model.h"
#include "record/model_state.h"

#include <cmath>

// Band 1 (below 0.7 um) over a non-reflecting ground.
void band1(ModelState &ms) {
    const double en0 = ms.en0, F1 = ms.F1, zcos = ms.zcos;
    const double trano1 = ms.trano1, trang1 = ms.trang1, tnp1 = ms.tnp1, twp1 = ms.twp1;
    const double trann1 = ms.trann1, tranw1 = ms.tranw1, tranr1 = ms.tranr1;
    const double trana1 = ms.trana1, ta125 = ms.ta125, tad125 = ms.tad125;
    const double br1 = ms.br1, ba = ms.ba, ratio = ms.ratio;

    ms.esc1 = f32(en0 * F1);
    const double esc1 = ms.esc1;
    ms.ehor1 = f32(esc1 * zcos);
    ms.tran1 = f32(trano1 * trang1);
    ms.tranp1 = f32(tnp1 * twp1);
    const double ehor1 = ms.ehor1, tran1 = ms.tran1, tranp1 = ms.tranp1;

    ms.enorm1 = f32(tran1 * trann1 * tranw1 * tranr1 * trana1 * esc1);
    ms.edifr1 = f32(br1 * tran1 * tranp1 * (1 - tranr1) * ta125 * ehor1);
    ms.edifa1 = f32(ba * tranp1 * tad125 * tran1 * (tranr1 * ratio) * ehor1);
    const double enorm1 = ms.enorm1, edifr1 = ms.edifr1, edifa1 = ms.edifa1;

    ms.edif10 = f32(edifr1 + edifa1);
    ms.edir1 = f32(enorm1 * zcos);
}

// Band 2 (above 0.7 um), the same steps with the band-2 fields.
void band2(ModelState &ms) {
    const double en0 = ms.en0, F2 = ms.F2, zcos = ms.zcos;
    const double trano2 = ms.trano2, trang2 = ms.trang2, tnp2 = ms.tnp2, twp2 = ms.twp2;
    const double trann2 = ms.trann2, tranw2 = ms.tranw2, tranr2 = ms.tranr2;
    const double trana2 = ms.trana2, ta225 = ms.ta225, tad225 = ms.tad225;
    const double br2 = ms.br2, ba = ms.ba, ratio = ms.ratio;

    ms.esc2 = f32(en0 * F2);
    const double esc2 = ms.esc2;
    ms.ehor2 = f32(esc2 * zcos);
    ms.tran2 = f32(trano2 * trang2);
    ms.tranp2 = f32(tnp2 * twp2);
    const double ehor2 = ms.ehor2, tran2 = ms.tran2, tranp2 = ms.tranp2;

    ms.enorm2 = f32(tran2 * trann2 * tranw2 * tranr2 * trana2 * esc2);
    ms.edifr2 = f32(br2 * tran2 * tranp2 * (1 - tranr2) * ta225 * ehor2);
    ms.edifa2 = f32(ba * tranp2 * tad225 * tran2 * (tranr2 * ratio) * ehor2);
    const double enorm2 = ms.enorm2, edifr2 = ms.edifr2, edifa2 = ms.edifa2;

    ms.edif20 = f32(edifr2 + edifa2);
    ms.edir2 = f32(enorm2 * zcos);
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
SkyAlbedoCorrection sky_albedo_correction(double beta, double am) {
    SkyAlbedoCorrection c;
    c.bet22 = f32(beta * beta);
    if (am > 6)
        c.am6 = 6;
    else
        c.am6 = f32(am);
    const double bet22 = c.bet22, am6 = c.am6;
    c.r1a0 = f32((0.02255 + 0.27375 * beta - 0.41817 * bet22) / (1 + 4.5555 * beta));
    c.r1a1 = f32((0.044773 + 0.15345 * beta - 0.30157 * bet22) / (1 + 3.4223 * beta));
    const double r1a0 = c.r1a0, r1a1 = c.r1a1;
    c.r1corr = f32((1 + r1a0 * (am6 - 1)) / (1 + r1a1 * am6));
    return c;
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

void tarsilv2(ModelState &ms) {
    const double amd = ms.amd, beta = ms.beta, zcos = ms.zcos, rog = ms.rog;
    const double alfa1 = ms.alfa1, alfa2 = ms.alfa2;

    ms.amd2 = f32(amd * amd);
    band_turbidity(ms);
    volmek(ms);
    trans_band1(ms);
    trans_band2(ms);
    coeff_of_alpha(ms);
    aerosol_wavelengths(ms);

    // Forward-scattering factors: aerosol (both bands) and Rayleigh.
    const double am = ms.am, am2 = ms.am2;
    ms.ba = f32(aerosol_forward_scattering(beta, zcos));
    ms.br1 = f32(rayleigh_forward_scattering1(am, am2));
    ms.br2 = 0.588f;

    aerosol_albedos_trans_2bands(ms);
    optical_depth_550(ms);

    // Sky albedos, band 1 with its air-mass correction.
    const double beta1 = ms.beta1, beta2 = ms.beta2;
    ms.rsky1 = f32(sky_albedo1(alfa1, beta1));
    ms.rsky2 = f32(sky_albedo2(alfa2, beta2));
    const SkyAlbedoCorrection c = sky_albedo_correction(beta, am);
    ms.bet22 = c.bet22;
    ms.am6 = c.am6;
    ms.r1a0 = c.r1a0;
    ms.r1a1 = c.r1a1;
    ms.r1corr = c.r1corr;
    const double rsky1 = ms.rsky1, r1corr = ms.r1corr;
    ms.rsky1 = f32(rsky1 * r1corr);

    band1(ms);
    band2(ms);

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

    broadband(ms);
    illuminance(ms);
    PAR(ms);
}

// Beam and diffuse irradiance of each band, the light reflected between ground and sky, the
// broadband totals, and the driver that runs the whole model for one record. Irradiances are
// in W/m2.
#include "derived/derived.h"
#include "dialogue/model_state.h"
#include "model/model.h"

#include <cmath>

// Band 1 (below 0.7 um) over a non-reflecting ground.
void band1() {
    ms.esc1 = f32(static_cast<double>(ms.en0) * ms.F1);
    ms.ehor1 = f32(static_cast<double>(ms.esc1) * ms.zcos);
    ms.tran1 = f32(static_cast<double>(ms.trano1) * ms.trang1);
    ms.tranp1 = f32(static_cast<double>(ms.tnp1) * ms.twp1);
    ms.enorm1 = f32(static_cast<double>(ms.tran1) * ms.trann1 * ms.tranw1 * ms.tranr1 * ms.trana1 *
                    ms.esc1);
    ms.edifr1 = f32(static_cast<double>(ms.br1) * ms.tran1 * ms.tranp1 *
                    (1 - static_cast<double>(ms.tranr1)) * ms.ta125 * ms.ehor1);
    ms.edifa1 = f32(static_cast<double>(ms.ba) * ms.tranp1 * ms.tad125 * ms.tran1 *
                    (static_cast<double>(ms.tranr1) * ms.ratio) * ms.ehor1);
    ms.edif10 = f32(static_cast<double>(ms.edifr1) + ms.edifa1);
    ms.edir1 = f32(static_cast<double>(ms.enorm1) * ms.zcos);
}

// Band 2 (above 0.7 um), the same steps with the band-2 fields.
void band2() {
    ms.esc2 = f32(static_cast<double>(ms.en0) * ms.F2);
    ms.ehor2 = f32(static_cast<double>(ms.esc2) * ms.zcos);
    ms.tran2 = f32(static_cast<double>(ms.trano2) * ms.trang2);
    ms.tranp2 = f32(static_cast<double>(ms.tnp2) * ms.twp2);
    ms.enorm2 = f32(static_cast<double>(ms.tran2) * ms.trann2 * ms.tranw2 * ms.tranr2 * ms.trana2 *
                    ms.esc2);
    ms.edifr2 = f32(static_cast<double>(ms.br2) * ms.tran2 * ms.tranp2 *
                    (1 - static_cast<double>(ms.tranr2)) * ms.ta225 * ms.ehor2);
    ms.edifa2 = f32(static_cast<double>(ms.ba) * ms.tranp2 * ms.tad225 * ms.tran2 *
                    (static_cast<double>(ms.tranr2) * ms.ratio) * ms.ehor2);
    ms.edif20 = f32(static_cast<double>(ms.edifr2) + ms.edifa2);
    ms.edir2 = f32(static_cast<double>(ms.enorm2) * ms.zcos);
}

// Forward-scattering factors: aerosol (both bands, only in a turbid atmosphere) and Rayleigh.
static void forward_scattering() {
    ms.ba = 1;
    if (ms.beta > 0) ms.ba = f32(1 - std::exp(-0.6931 - 1.8326 * ms.zcos));
    const double am = ms.am, am2 = ms.am2;
    ms.br1 = f32(0.4625 * (1.0024 - 0.0055808 * am + 0.000051487 * am2));
    ms.br2 = 0.588f;
}

// Sky albedos of the two bands as fits of each band's turbidity and exponent, and the
// air-mass correction of the band-1 albedo (air mass limited to 6).
static void sky_albedos() {
    const double alfa1 = ms.alfa1, beta1 = ms.beta1;
    const double alfa2 = ms.alfa2, beta2 = ms.beta2;
    ms.rsky1 = f32((0.13363 + 0.00077358 * alfa1 +
                    beta1 * (0.37567 + 0.22946 * alfa1) / (1 - 0.10832 * alfa1)) /
                   (1 + beta1 * (0.84057 + 0.68683 * alfa1) / (1 - 0.08158 * alfa1)));
    ms.rsky2 = f32((0.010191 + 0.00085547 * alfa2 +
                    beta2 * (0.14618 + 0.062758 * alfa2) / (1 - 0.19402 * alfa2)) /
                   (1 + beta2 * (0.58101 + 0.17426 * alfa2) / (1 - 0.17586 * alfa2)));

    const double beta = ms.beta;
    ms.bet22 = f32(beta * beta);
    if (ms.am > 6)
        ms.am6 = 6;
    else
        ms.am6 = ms.am;
    const double bet22 = ms.bet22, am6 = ms.am6;
    ms.r1a0 = f32((0.02255 + 0.27375 * beta - 0.41817 * bet22) / (1 + 4.5555 * beta));
    ms.r1a1 = f32((0.044773 + 0.15345 * beta - 0.30157 * bet22) / (1 + 3.4223 * beta));
    ms.r1corr = f32((1 + ms.r1a0 * (am6 - 1)) / (1 + ms.r1a1 * am6));
    ms.rsky1 = f32(static_cast<double>(ms.rsky1) * ms.r1corr);
}

// Light reflected by the ground and scattered back by the sky, summed as the geometric series
// r / (1 - r) of the light reaching the ground.
static void ground_sky_reflection() {
    ms.r1 = f32(static_cast<double>(ms.rsky1) * ms.rog);
    ms.edifd1 = f32(static_cast<double>(ms.r1) * (static_cast<double>(ms.edir1) + ms.edif10) /
                    (1 - static_cast<double>(ms.r1)));
    ms.edif1 = f32(static_cast<double>(ms.edif10) + ms.edifd1);
    ms.etot1 = f32(static_cast<double>(ms.edif1) + ms.edir1);

    ms.r2 = f32(static_cast<double>(ms.rsky2) * ms.rog);
    ms.edifd2 = f32(static_cast<double>(ms.r2) * (static_cast<double>(ms.edir2) + ms.edif20) /
                    (1 - static_cast<double>(ms.r2)));
    ms.edif2 = f32(static_cast<double>(ms.edif20) + ms.edifd2);
    ms.etot2 = f32(static_cast<double>(ms.edif2) + ms.edir2);
}

void tarsilv2() {
    ms.amd2 = f32(static_cast<double>(ms.amd) * ms.amd);
    band_turbidity();
    volmek();
    trans_band1();
    trans_band2();
    coeff_of_alpha();
    aerosol_wavelengths();
    forward_scattering();
    aerosol_albedos_trans_2bands();
    optical_depth_550();
    sky_albedos();
    band1();
    band2();
    ground_sky_reflection();

    // Broadband totals: beam normal, diffuse horizontal and global horizontal.
    ms.ebn = f32(static_cast<double>(ms.enorm1) + ms.enorm2);
    ms.DNI = ms.ebn;
    ms.Dif = f32(static_cast<double>(ms.edif1) + ms.edif2);
    ms.Glo = f32(static_cast<double>(ms.etot1) + ms.etot2);

    broadband();
    illuminance();
    PAR();
}

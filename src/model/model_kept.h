// The values that the model keeps per thread from one record to the next (see record/kept.h),
// each formed from a few inputs of the record alone, and the procedures that take the store.
#pragma once

#include "model/model.h"
#include "record/kept.h"
#include "record/model_state.h"

namespace clearsky::detail {

// The coefficients of an absorber fit, formed from one absorber amount and its square.
struct FitCoefficients {
    double c1 = 0, c2 = 0, c3 = 0, c4 = 0;
};
// A power of a band limit or wavelength [um] to an exponent of the record.
struct Power {
    double v = 0;
};
// The four coefficients of one band's effective-wavelength fit.
struct WavelengthFit {
    float al0 = 0, al1 = 0, al2 = 0, al3 = 0;
};
// The sky albedos of the two bands, from each band's exponent and turbidity alone.
struct SkyAlbedos {
    float rsky1 = 0, rsky2 = 0;
};
// The turbidity terms of the band-1 sky albedo's air-mass correction.
struct CorrectionTerms {
    float bet22 = 0, r1a0 = 0, r1a1 = 0;
};

struct ModelKept {
    Kept<FitCoefficients, 2> ozone_fit, no2_fit, water_fit2; // by uo, un, w and their squares
    Kept<FitCoefficients, 1> water_fit1;                     // by w
    Kept<Power, 1> band_limit_power;                         // 0.7^difal
    Kept<Power, 1> wavelength_550_power;                     // 0.55^alfa2
    Kept<WavelengthFit, 2> wavelength_fit1, wavelength_fit2; // by alfa and its square
    Kept<SkyAlbedos, 4> sky_albedos;                         // by alfa1, beta1, alfa2, beta2
    Kept<CorrectionTerms, 1> correction_terms;               // by beta
};

// The procedures of model.h with the store of kept values given; run_model takes the
// thread's store once for all of them.
void gas_transmittances_band1(ModelState &ms, ModelKept &kept);
void gas_transmittances_band2(ModelState &ms, ModelKept &kept);
void band_turbidity(ModelState &ms, ModelKept &kept);
void wavelength_fit_coefficients(ModelState &ms, ModelKept &kept);
void optical_depth_550(ModelState &ms, ModelKept &kept);
SkyAlbedoCorrection sky_albedo_correction(double beta, double am, ModelKept &kept);

} // namespace clearsky::detail

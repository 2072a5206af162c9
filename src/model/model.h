// The two-band transmittance model of the cloudless atmosphere.
#pragma once

#include "record/model_state.h"

namespace clearsky::detail {

// ---- Procedures: each reads its inputs from `ms` and stores its results there ----
void air_masses(ModelState &ms);                  // optical air masses (formerly volmek)
void gas_transmittances_band1(ModelState &ms);    // gas and Rayleigh transmittances below 0.7 um
void gas_transmittances_band2(ModelState &ms);    // gas and Rayleigh transmittances above 0.7 um
void band_turbidity(ModelState &ms);              // beta1, beta2 and difal of the two bands
void wavelength_fit_coefficients(ModelState &ms); // coefficients of the effective-wavelength fits
void aerosol_wavelengths(ModelState &ms);         // mass turbidities and effective wavelengths
void aerosol_transmittances(ModelState &ms);      // aerosol transmittances and diffuse factors
void optical_depth_550(ModelState &ms);           // aerosol optical depth at 550 nm
void run_model(ModelState &ms);                   // the whole model (formerly tarsilv2)
void run_bands(ModelState &ms); // the model up to the broadband totals, before the derived outputs

// ---- Formulas: each takes what it uses and returns what it computes ----
// A result returned as double is one formula's value, rounded where the procedure stores it.
// Results returned as float are rounded already, because a later step of the same formula
// reads the stored value.

// Relative optical air mass [-] of zenith angle z [deg] with stored cosine zcos, for the fit
// coefficients a, b, c, d; at least 1.
double air_mass(double z, double zcos, double a, double b, double c, double d);

// Aerosol beam transmittance, optical depth and scattering transmittance of one band [-];
// the values of a clean atmosphere by default.
struct BandAerosol {
    float trana = 1;
    float taua = 0;
    float trand = 1;
};
// From the band's mass turbidity betam, effective wavelength wvlth [um], Angstrom exponent
// alfa, single-scattering albedo pi0 and the aerosol air mass masa.
BandAerosol band_aerosol(double betam, double wvlth, double alfa, double pi0, double masa);

// Aerosol diffuse factor `ratio` [-] of both bands from the mass turbidity betama.
double aerosol_diffuse_factor(double betama);

// Aerosol forward-scattering factor `ba` [-] of both bands.
double aerosol_forward_scattering(double beta, double zcos);
// Rayleigh forward-scattering factor `br1` [-] of band 1 from the air mass am and am2 = am^2.
double rayleigh_forward_scattering1(double am, double am2);

// Sky albedos `rsky1` (before its air-mass correction) and `rsky2` [-].
double sky_albedo1(double alfa1, double beta1);
double sky_albedo2(double alfa2, double beta2);

// The air-mass correction of the band-1 sky albedo and its intermediates [-].
struct SkyAlbedoCorrection {
    float bet22 = 0; // beta squared
    float am6 = 0;   // air mass limited to 6
    float r1a0 = 0, r1a1 = 0;
    float r1corr = 0; // the factor applied to rsky1
};
SkyAlbedoCorrection sky_albedo_correction(double beta, double am);

// Light of one band reflected between the ground and the sky.
struct GroundSkyReflection {
    float r = 0;     // sky albedo times ground albedo [-]
    float edifd = 0; // diffuse added by the reflections [W/m2]
    float edif = 0;  // diffuse horizontal irradiance [W/m2]
    float etot = 0;  // global horizontal irradiance [W/m2]
};
// From the band's sky albedo rsky, the ground albedo rog, and the beam horizontal edir and
// diffuse horizontal edif0 [W/m2] over a non-reflecting ground.
GroundSkyReflection ground_sky_reflection(double rsky, double rog, double edir, double edif0);

} // namespace clearsky::detail

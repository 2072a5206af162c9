// The two-band transmittance model of the cloudless atmosphere.
#pragma once

void volmek();                       // optical air masses
void trans_band1();                  // gas and Rayleigh transmittances below 0.7 um
void trans_band2();                  // gas and Rayleigh transmittances above 0.7 um
void band_turbidity();               // beta1, beta2 and difal of the two bands
void coeff_of_alpha();               // coefficients of the effective-wavelength fits
void aerosol_wavelengths();          // mass turbidities and effective wavelengths
void aerosol_albedos_trans_2bands(); // aerosol transmittances and diffuse factors
void optical_depth_550();            // aerosol optical depth at 550 nm
void band1();                        // beam and diffuse irradiance below 0.7 um
void band2();                        // beam and diffuse irradiance above 0.7 um
void tarsilv2();                     // the whole model for the current record

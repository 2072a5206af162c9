// The one record of named quantities of the clear-sky radiation calculator.
//
// Every procedure of the program takes the record it works on, `ms`, and returns nothing: it
// reads its inputs from the record and writes its results there, by field name. Each client
// holds its own records: the console one for its run, the table program and the library one
// per thread or per evaluation. All fields are single precision
// except the integer control fields of the main loop. A field keeps its value from one
// record to the next until a step writes it again; nothing is ever reset.
//
// Arithmetic convention: within one formula everything runs in double, library functions are
// the double ones, and a value is rounded to float only where it is stored (`f32`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace clearsky::detail {

// A station-pressure estimate of the per-record rule (record_pressure) as stored, with the
// elevation altit [km], latitude latit [deg] and tolerance epsiln [deg] it was formed from.
struct KeptPressure {
    int branch = -1; // -1: none formed; 0: above 10 km; 1: up to 10 km; 2: with the correction
    float altit = 0, latit = 0, epsiln = 0;
    float p = 0, alati = 0, phi2 = 0, pcor1 = 0, pcor2 = 0, pcor = 0;
};

struct ModelState {
    // ---- Fixed values and defaults (start values; only `radius` is ever rewritten) ----
    float en0d = 1366.1;        // solar constant at mean sun-earth distance [W/m2]
    float p0 = 1013.25;         // standard pressure [hPa]
    float td = 15;              // default air temperature [degC]
    float uod = 0.3;            // default reduced ozone pathlength [atm-cm]
    float und = 0.0002;         // default reduced NO2 pathlength [atm-cm]
    float alfa1d = 1.3;         // default Angstrom wavelength exponent below 0.7 um [-]
    float alfa2d = 1.3;         // default Angstrom wavelength exponent above 0.7 um [-]
    float pi01d = 0.95;         // default aerosol single-scattering albedo below 0.7 um [-]
    float pi02d = 0.9;          // default aerosol single-scattering albedo above 0.7 um [-]
    float rogd = 0.2;           // default regional ground albedo [-]
    float yeard = 2008;         // default year
    float latitd = 45;          // default latitude [deg]
    float altitd = 0;           // default elevation [km]
    float lngitd = 0;           // default longitude [deg]
    float zoned = 0;            // default time zone [h]
    float epsiln = 0.001;       // tolerance of the latitude test of the pressure estimate [deg]
    float degrad = 0.017453292; // degrees to radians, pi/180 [rad/deg]
    float amd = 1.66;           // air mass of the diffuse paths [-]
    float F1 = 0.46512;         // share of the extraterrestrial irradiance below 0.7 um [-]
    float F2 = 0.51951;         // share of the extraterrestrial irradiance above 0.7 um [-]
    float radius = 1;           // sun-earth distance factor [-]; per record when the sun is derived

    // ---- Run configuration, asked once at start-up ----
    float idata = 0;  // main data switch: 0 zenith typed, 1 date/hour typed and sun derived
    float jhour = 0;  // time reference: 1 hour is universal time, otherwise local zone time
    float latit = 0;  // site latitude [deg], north positive
    float longit = 0; // site longitude [deg], east positive
    float altit = 0;  // site elevation [km]
    float zone = 0;   // time zone [h from Greenwich], east positive
    float iwater = 0; // precipitable water: 0 typed, 1 derived from t and rh
    float ipress = 0; // station pressure: 0 typed per record, 1 not per record
    float iaer = 0;   // aerosol values: 0 per record, 1 once at start-up
    float ialbdo = 0; // ground albedo: 0 per record, 1 once at start-up
    float un = 0;     // reduced NO2 vertical pathlength [atm-cm]

    // ---- Record values ----
    float z = 0;     // solar zenith angle [deg]
    float year = 0;  // year, four digits
    float month = 0; // month number, 1 for January
    float day = 0;   // day of the month
    float hour = 0;  // decimal hour of the day [h]
    float uo = 0;    // reduced ozone vertical pathlength [atm-cm]
    float beta = 0;  // Angstrom turbidity coefficient [-]
    float alfa1 = 0; // Angstrom wavelength exponent below 0.7 um [-]
    float alfa2 = 0; // Angstrom wavelength exponent above 0.7 um [-]
    float pi01 = 0;  // aerosol single-scattering albedo below 0.7 um [-]
    float pi02 = 0;  // aerosol single-scattering albedo above 0.7 um [-]
    float t = 0;     // air temperature [degC]
    float rh = 0;    // relative humidity [%]
    float w = 0;     // precipitable water [cm]
    float p = 0;     // station pressure [hPa]
    float rog = 0;   // regional ground albedo [-]

    // ---- Per-record values derived by the main loop ----
    float tabs = 0; // absolute air temperature [K]
    float en0 = 0;  // extraterrestrial normal irradiance at the day's distance [W/m2]
    float zr = 0;   // zenith angle [rad]
    float zcos = 0; // cosine of the zenith angle [-]
    float pp0 = 0;  // station pressure relative to standard pressure [-]

    // ---- Control fields of the main loop ----
    int flag = 0;  // 1 while the run goes on
    int flag2 = 0; // 1 while the record just read is rejected
    // Bit set of the inputs that a rule replaced by a default or a limit (bits of
    // record/replaced.h); the console never reads it.
    std::uint32_t replaced = 0;
    // 1: the sun's position gives the azimuth too; 0: a client that reports no geometry (the
    // table program without its geometry and plane columns) spares its cost, azimuth NaN.
    int azimuth_wanted = 1;
    // 1: the apparent zenith angle of every record is formed; 0: a client that shows neither
    // it, the geometry nor a plane for a record whose sun is below the horizon decides such a
    // record from the cosine of the geometric zenith angle alone, z NaN.
    int night_zenith_wanted = 1;

    // ---- Station pressure intermediates ----
    float alati = 0; // absolute latitude [deg]
    float phi2 = 0;  // latitude squared [deg2]
    float pcor1 = 0; // latitude correction, sea-level term [-]
    float pcor2 = 0; // latitude correction, elevation term [1/km]
    float pcor = 0;  // latitude correction factor [-]
    // The per-record estimate at the start state's site, formed with it, for the records that
    // ask for one; taken where the site's values have the bits it was formed from.
    KeptPressure site_pressure;

    // ---- Precipitable water intermediates ----
    float t0 = 0;  // tabs / 100 [-]
    float es = 0;  // saturation vapour pressure [hPa]
    float ev = 0;  // water-vapour pressure [hPa]
    float rov = 0; // water-vapour density [g/m3]
    float t1 = 0;  // tabs / 273.15 [-]
    float hv = 0;  // water-vapour scale height [km]

    // ---- Time conversion ----
    float hourut = 0; // universal time [h]
    float zt = 0;     // true solar zenith angle, without refraction [deg]
    float azim = 0;   // solar azimuth, clockwise from north [deg]

    // ---- Optical air masses [-] and absorber squares ----
    float am = 0;    // relative optical air mass
    float am2 = 0;   // am squared
    float masr = 0;  // Rayleigh and mixed-gas air mass, am * pp0
    float masr2 = 0; // masr squared
    float maso = 0;  // ozone air mass
    float maso2 = 0; // maso squared
    float masw = 0;  // water-vapour air mass
    float masw2 = 0; // masw squared
    float masa = 0;  // aerosol air mass
    float uo2 = 0;   // uo squared [atm-cm2]
    float un2 = 0;   // un squared [atm-cm2]
    float w2 = 0;    // w squared [cm2]

    // ---- Gas and Rayleigh band transmittances [-] ----
    float tranr1 = 0; // band 1 Rayleigh, beam
    float trang1 = 0; // band 1 mixed gases, beam
    float trano1 = 0; // band 1 ozone, beam
    float trann1 = 0; // band 1 NO2, beam
    float tranw1 = 0; // band 1 water vapour, beam
    float tnp1 = 0;   // band 1 NO2 at amd
    float twp1 = 0;   // band 1 water vapour at amd
    float tranr2 = 0; // band 2 Rayleigh, beam
    float trang2 = 0; // band 2 mixed gases, beam
    float trano2 = 0; // band 2 ozone, beam (always 1)
    float trann2 = 0; // band 2 NO2, beam (always 1)
    float tranw2 = 0; // band 2 water vapour, beam
    float tnp2 = 0;   // band 2 NO2 at amd (always 1)
    float twp2 = 0;   // band 2 water vapour at amd

    // ---- Aerosol optics; per-band arrays use index 1 (band 1) and 2 (band 2) ----
    float beta1 = 0;  // band 1 turbidity coefficient [-]
    float beta2 = 0;  // band 2 turbidity coefficient [-]
    float difal = 0;  // alfa1 - alfa2 [-]
    float alfa12 = 0; // alfa1 squared
    float alfa22 = 0; // alfa2 squared
    float al0[3] = {};
    float al1[3] = {}; // coefficients of the effective-wavelength fits
    float al2[3] = {};
    float al3[3] = {};
    float betam1 = 0;    // band 1 aerosol mass turbidity, masa * beta1 [-]
    float betam2 = 0;    // band 2 aerosol mass turbidity, masa * beta2 [-]
    float betama = 0;    // copy of betam2, argument of the ratio fit [-]
    float alm1 = 0;      // ln(1 + betam1)
    float alm2 = 0;      // ln(1 + betam2)
    float alm12 = 0;     // alm1 squared
    float alm22 = 0;     // alm2 squared
    float wvlth[3] = {}; // effective wavelength of the band's aerosol extinction [um]
    float trana1 = 0;    // band 1 aerosol beam transmittance [-]
    float trana2 = 0;    // band 2 aerosol beam transmittance [-]
    float trand1 = 0;    // band 1 aerosol scattering transmittance [-]
    float trand2 = 0;    // band 2 aerosol scattering transmittance [-]
    float taua1 = 0;     // band 1 aerosol optical depth [-]
    float taua2 = 0;     // band 2 aerosol optical depth [-]
    float ta125 = 0;     // band 1 aerosol factor of the Rayleigh diffuse [-]
    float tad125 = 0;    // band 1 aerosol scattering factor of the aerosol diffuse [-]
    float ta225 = 0;     // band 2 aerosol factor of the Rayleigh diffuse [-]
    float tad225 = 0;    // band 2 aerosol scattering factor of the aerosol diffuse [-]
    float ratio = 0;     // aerosol diffuse factor, both bands [-]

    // ---- Band irradiances [W/m2] and model driver intermediates ----
    float amd2 = 0;               // amd squared [-]
    float ba = 0;                 // aerosol forward-scattering factor [-]
    float br1 = 0;                // band 1 Rayleigh forward-scattering factor [-]
    float br2 = 0;                // band 2 Rayleigh forward-scattering factor [-]
    float rsky1 = 0;              // band 1 sky albedo [-]
    float rsky2 = 0;              // band 2 sky albedo [-]
    float bet22 = 0;              // beta squared [-]
    float am6 = 0;                // air mass limited to 6 [-]
    float r1a0 = 0;               // band 1 sky-albedo correction coefficient [-]
    float r1a1 = 0;               // band 1 sky-albedo correction coefficient [-]
    float r1corr = 0;             // band 1 sky-albedo air-mass correction [-]
    float ebn = 0;                // broadband beam normal irradiance
    float esc1 = 0, esc2 = 0;     // extraterrestrial normal irradiance of the band
    float ehor1 = 0, ehor2 = 0;   // the same on a horizontal surface
    float tran1 = 0, tran2 = 0;   // ozone times mixed-gas transmittance [-]
    float tranp1 = 0, tranp2 = 0; // NO2 times water-vapour transmittance at amd [-]
    float enorm1 = 0, enorm2 = 0; // beam normal irradiance of the band
    float edifr1 = 0, edifr2 = 0; // Rayleigh-scattered diffuse horizontal irradiance
    float edifa1 = 0, edifa2 = 0; // aerosol-scattered diffuse horizontal irradiance
    float edif10 = 0, edif20 = 0; // diffuse horizontal over a non-reflecting ground
    float edir1 = 0, edir2 = 0;   // beam horizontal irradiance
    float r1 = 0, r2 = 0;         // sky albedo times ground albedo [-]
    float edifd1 = 0, edifd2 = 0; // diffuse added by ground-sky reflections
    float edif1 = 0, edif2 = 0;   // diffuse horizontal irradiance
    float etot1 = 0, etot2 = 0;   // global horizontal irradiance

    // ---- Broadband aerosol optical depth ----
    float enorm0 = 0; // broadband beam normal irradiance without aerosol extinction [W/m2]
    float trana = 0;  // broadband aerosol beam transmittance [-]

    // ---- Illuminance ----
    float x = 0, x2 = 0, x3 = 0, x4 = 0, x5 = 0; // air mass limited to 11 and its powers [-]
    float xa0 = 0, xa1 = 0, xa2 = 0, xa3 = 0;    // beam efficacy fit coefficients
    float xc0 = 0, xc1 = 0, xc2 = 0, xc3 = 0;    // global efficacy fit coefficients
    float bb = 0;                                // band 1 turbidity for the fixed exponent 1.3 [-]
    float bb2 = 0;                               // bb squared [-]
    float rib1 = 0;                              // beam luminous efficacy [klux per W/m2]
    float rig1 = 0;                              // global luminous efficacy [klux per W/m2]
    float glum = 0;                              // global horizontal illuminance [klux]

    // ---- Photosynthetically active radiation ----
    float y = 0, y2 = 0, y3 = 0;              // air mass limited to 15 and its powers [-]
    float ya0 = 0, ya1 = 0, ya2 = 0, ya3 = 0; // beam conversion fit coefficients
    float yc0 = 0, yc1 = 0, yc2 = 0, yc3 = 0; // global conversion fit coefficients
    float rpb1 = 0;                           // beam PAR conversion factor [W/m2 PAR per W/m2]
    float rpg1 = 0;                           // global PAR conversion factor [W/m2 PAR per W/m2]

    // ---- Results ----
    float tau550 = 0; // aerosol optical depth at 550 nm [-]
    float taua = 0;   // broadband aerosol optical depth [-]
    float DNI = 0;    // direct normal irradiance [W/m2]
    float Dif = 0;    // diffuse horizontal irradiance [W/m2]
    float Glo = 0;    // global horizontal irradiance [W/m2]
    float blum = 0;   // beam horizontal illuminance [klux]
    float dlum = 0;   // diffuse horizontal illuminance [klux]
    float bpar = 0;   // beam horizontal PAR [W/m2]
    float dpar = 0;   // diffuse horizontal PAR [W/m2]
    float gpar = 0;   // global horizontal PAR [W/m2]
};

// `to = from`, as the C library copies a block of memory: the compiler's own copy of a
// record this size, a string instruction, starts slowly on x86-64, and every record of a
// series starts with one.
inline void copy_state(ModelState &to, const ModelState &from) {
    std::size_t size = sizeof to;
#if defined(__x86_64__) && defined(__GNUC__)
    asm("" : "+r"(size)); // a size the compiler does not see, for the library's copy
#endif
    std::memcpy(&to, &from, size);
}

// Rounds a double-precision result to the single precision in which it is stored.
inline float f32(double v) {
    return static_cast<float>(v);
}

} // namespace clearsky::detail

// Quantities derived from the site, the weather and the date.
#pragma once

#include "record/model_state.h"

#include <cstdint>

namespace clearsky::detail {

// ---- Procedures: each reads its inputs from `ms` and stores its results there ----
// Start-up station-pressure estimate from elevation and latitude (formerly calc_press).
void startup_pressure(ModelState &ms);
// Per-record estimate replacing a typed pressure below 100 hPa (formerly eval_press).
void record_pressure(ModelState &ms);
// Forms the per-record estimate at the site of `ms` and keeps it there (site_pressure).
void keep_site_pressure(ModelState &ms);
// Precipitable water from air temperature and relative humidity (formerly calc_precip_water).
void water_from_humidity(ModelState &ms);
// Local clock time to universal time, then the sun's position (formerly conv2univ_time).
// True when solar_position decided the record below the horizon from its height alone.
bool universal_time_and_sun(ModelState &ms);
// Solar zenith angle and sun-earth distance factor, with the true zenith angle and the
// azimuth beside them (formerly sunpsa). With night_zenith_wanted 0, a sun certainly below
// the horizon leaves z, the true zenith angle and the azimuth NaN and returns true; the
// distance factor is set all the same.
bool solar_position(ModelState &ms);

// ---- Formulas: each takes what it uses and returns what it computes ----

// Day number of a date at noon (1 January 2000 is 2451545), the typed year, month and day
// each taken as a whole number truncated toward zero.
std::int64_t day_number(float year, float month, float day);

// The sun seen from a site, as the record's sun position computes it.
struct SunPosition {
    float z = 0;                // apparent zenith angle, refraction included [deg]
    float zenith = 0;           // true zenith angle, parallax included, no refraction [deg]
    float azimuth = 0;          // azimuth clockwise from north, 0 to 360 [deg]
    float radius = 0;           // sun-earth distance factor [-]
    double hour_angle = 0;      // hour angle of the azimuth, not reduced to one turn [rad]
    bool below_horizon = false; // decided below the horizon from the sun's height alone
};
// At universal time `hourut` [h] (any value: the Julian date runs on past 24 h) of the day
// with day number `day`, at latitude `latit` and longitude `longit` [deg], with the station
// pressure `p` [hPa] and absolute air temperature `tabs` [K] of the refraction.
// Without `with_azimuth` the azimuth and its hour angle are NaN and cost nothing; the zenith
// angles and the distance factor are the same.
SunPosition sun_position(std::int64_t day, double hourut, double latit, double longit, double p,
                         double tabs, bool with_azimuth = true);

// The station-pressure estimate and its intermediates, each rounded to float as stored. The
// high-elevation formula gives p alone; below it `low` is set with alati and pcor, and when
// the latitude correction applies `corrected` is set with phi2, pcor1 and pcor2 (otherwise
// pcor is 1). Intermediates of a branch not taken are 0 here and left alone in the record.
struct PressureEstimate {
    float p = 0;            // station pressure [hPa]
    bool low = false;       // the formula up to 10 km ran
    bool corrected = false; // and with the latitude correction
    float alati = 0;        // absolute latitude [deg]
    float phi2 = 0;         // latitude squared [deg2]
    float pcor1 = 0;        // latitude correction, sea-level term [-]
    float pcor2 = 0;        // latitude correction, elevation term [1/km]
    float pcor = 0;         // latitude correction factor [-]
};
// From the elevation altit [km], the latitude latit [deg] and the tolerance epsiln [deg] of
// the latitude test. `high_inclusive` takes the high-elevation formula from altit >= 10 km
// instead of altit > 10 km; `lat_inclusive` corrects for a latitude distance from 45 deg of
// at least epsiln instead of more than epsiln.
PressureEstimate pressure_estimate(double altit, double latit, double epsiln, bool high_inclusive,
                                   bool lat_inclusive);

} // namespace clearsky::detail

// Quantities derived from the site, the weather and the date.
#pragma once

#include <cstdint>

void calc_press();        // start-up station-pressure estimate from elevation and latitude
void eval_press();        // per-record estimate replacing a typed pressure below 100 hPa
void calc_precip_water(); // precipitable water from air temperature and relative humidity
void conv2univ_time();    // local clock time to universal time, then the sun's position
void sunpsa();            // solar zenith angle and sun-earth distance factor

// Day number of a date at noon (1 January 2000 is 2451545), the typed year, month and day
// each taken as a whole number truncated toward zero.
std::int64_t day_number(float year, float month, float day);

// Solar noon, sunrise and sunset of a day at a site, from a double-precision sun of their own.
#pragma once

#include "clearsky/clearsky.hpp"

namespace clearsky::detail {

// Whether the sun rises and sets on the day: the public enum, one for every floor.
using Daylight = clearsky::Daylight;

struct SunEvents {
    Daylight daylight = Daylight::rise_and_set;
    double noon = 0;    // the sun's transit: hour angle 0 [h of the clock from the day's 0 h]
    double sunrise = 0; // the centre's true elevation rises through the horizon elevation [h];
                        // NaN in polar day and night
    double sunset = 0;  // and sets through it [h]; NaN in polar day and night
};

// The sun's times on the date `year`-`month`-`day` at latitude `latit` and longitude `longit`
// [deg] and elevation `altit` [km], in hours of the clock `zone` hours east of UT from the
// date's 0 h. The horizon elevation of the sun's centre is -(34' of refraction at the
// station pressure of the elevation, scaled from 1013.25 hPa, + 16' of semi-diameter):
// -0.8333 deg at sea level. The sun is that of Meeus's low-precision formulas (0.01 deg in
// its longitude) at each instant tried: noon within 0.04 min, sunrise and sunset within
// about a minute up to the polar circles and about 2 min beyond them to 80 deg.
SunEvents sun_events(int year, int month, int day, double latit, double longit, double altit,
                     double zone);

} // namespace clearsky::detail

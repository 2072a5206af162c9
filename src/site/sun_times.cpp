#include "site/sun_times.h"

#include "record/model_state.h"
#include "site/site.h"

#include <cmath>
#include <limits>

namespace clearsky::detail {

namespace {

const double pi = 3.14159265358979323846;

struct Day {
    std::int64_t number; // day number of the date
    double zone;         // [h east of UT]
    double latit, longit;
};

// The sun at `hours` [h] of the clock from the date's 0 h (any value: the Julian date runs
// on). The pressure and temperature are those of the refraction of the apparent zenith
// angle, which the times do not use.
SunPosition sun_at(const Day &d, double hours) {
    return sun_position(d.number, hours - d.zone, d.latit, d.longit, 1013.25, 288.15);
}

// The hour angle of the sun at `hours`, reduced to -pi to pi [rad].
double hour_angle(const Day &d, double hours) {
    return std::remainder(sun_at(d, hours).hour_angle, 2 * pi);
}

// The true elevation of the sun's centre above `h0` [deg].
double above(const Day &d, double hours, double h0) {
    return 90 - static_cast<double>(sun_at(d, hours).zenith) - h0;
}

// The instant between `lo` and `hi` [h] where the elevation above h0 changes its sign (it
// has opposite signs there), to well below a second.
double crossing(const Day &d, double lo, double hi, double h0) {
    const bool rising = above(d, lo, h0) < 0;
    for (int k = 0; k < 40; ++k) {
        const double mid = (lo + hi) / 2;
        if ((above(d, mid, h0) < 0) == rising) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) / 2;
}

} // namespace

SunEvents sun_events(int year, int month, int day, double latit, double longit, double altit,
                     double zone) {
    SunEvents e;
    const Day d{
        day_number(static_cast<float>(year), static_cast<float>(month), static_cast<float>(day)),
        zone, latit, longit};

    // Transit: the hour angle falls to 0 near the mean solar noon of the longitude, at 15 deg
    // per hour; Newton's steps reach it within a few. The sun's position is the same for a
    // longitude and that longitude plus 360 deg: the guess starts from the meridian within
    // -180 to 180, so that a site given west of -180 finds the transit of the same day.
    double noon = 12 + zone - std::remainder(longit, 360.0) / 15;
    for (int k = 0; k < 6; ++k)
        noon -= hour_angle(d, noon) / (15 * pi / 180);
    e.noon = noon;

    // The horizon: refraction at the station pressure estimate of the elevation and latitude.
    const ModelState defaults;
    const double p = pressure_estimate(altit, latit, defaults.epsiln, false, false).p;
    const double h0 = -(34.0 / 60 * p / 1013.25 + 16.0 / 60);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    e.sunrise = e.sunset = nan;
    if (above(d, noon, h0) < 0) {
        e.daylight = Daylight::polar_night;
    } else if (above(d, noon - 12, h0) >= 0 && above(d, noon + 12, h0) >= 0) {
        e.daylight = Daylight::polar_day;
    } else {
        // The sun is down at one lower culmination at least; it rises and sets on the side
        // where it is down (a day on which it only rises or only sets, at the edge of a
        // polar day, has the other time NaN).
        if (above(d, noon - 12, h0) < 0) e.sunrise = crossing(d, noon - 12, noon, h0);
        if (above(d, noon + 12, h0) < 0) e.sunset = crossing(d, noon, noon + 12, h0);
    }
    return e;
}

} // namespace clearsky::detail

#include "site/sun_times.h"

#include "record/units.h"
#include "site/site.h"

#include <cmath>
#include <limits>

// References
// ----------
// Meeus, J. (1998). Astronomical Algorithms, 2nd ed. Willmann-Bell, Richmond. Ch. 12 (sidereal
// time, eq. 12.4), ch. 22 (the obliquity, eq. 22.2) and ch. 25 (the sun's apparent place at lower
// accuracy), the formulas of the NOAA solar calculator. Meeus, J. (1998), ch. 15 (rising, transit
// and setting): the sun's centre at rising and setting lies 50' below the horizon, 34' of
// refraction at the horizon and 16' of semi-diameter, the convention of the sunrise and sunset
// tables of The Astronomical Almanac (U.S. Naval Observatory and H.M. Nautical Almanac Office),
// section A.

namespace clearsky::detail {

namespace {

constexpr double pi = kPi;
constexpr double deg = kDegree; // [rad/deg]

// The tolerance of the latitude test that a run starts with (ModelState::epsiln) [deg].
constexpr float kLatitudeTolerance = 0.001f;

struct Day {
    double jd0;           // Julian day of the date's 0 h on the clock [d]
    double latit, longit; // [deg]
};

// The sun at `hours` [h] of the clock from the date's 0 h: its true geocentric elevation
// [deg] and its hour angle, -180 to 180 [deg]. Universal time stands for terrestrial time in
// the solar theory (the 69 s between them move the sun by 0.0008 deg).
struct Sun {
    double elevation;
    double hour_angle;
};
Sun sun_at(const Day &d, double hours) {
    const double jd = d.jd0 + hours / 24;
    const double t = (jd - 2451545.0) / 36525; // Julian centuries from J2000.0
    // Mean longitude, mean anomaly and equation of the centre [deg] (eqs. 25.2, 25.3, and
    // the centre below eq. 25.4).
    const double l0 = 280.46646 + t * (36000.76983 + t * 0.0003032);
    const double m = (357.52911 + t * (35999.05029 - t * 0.0001537)) * deg;
    const double c = (1.914602 - t * (0.004817 + t * 0.000014)) * std::sin(m) +
                     (0.019993 - t * 0.000101) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    // The apparent longitude: the aberration (-0.00569 deg) and the nutation in longitude
    // (-0.00478 deg sin of the moon's node) (eq. 25.8); the obliquity with its nutation.
    const double node = (125.04 - 1934.136 * t) * deg;
    const double nutation = -0.00478 * std::sin(node);
    const double lambda = (l0 + c - 0.00569 + nutation) * deg;
    const double eps0 =
        23 + 26.0 / 60 + (21.448 - t * (46.8150 + t * (0.00059 - t * 0.001813))) / 3600;
    const double eps = (eps0 + 0.00256 * std::cos(node)) * deg;
    const double alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
    const double delta = std::asin(std::sin(eps) * std::sin(lambda));
    // The apparent sidereal time at Greenwich: the mean one (eq. 12.4) and the equation of
    // the equinoxes [deg].
    const double gmst =
        280.46061837 + 360.98564736629 * (jd - 2451545.0) + t * t * (0.000387933 - t / 38710000);
    const double gast = gmst + nutation * std::cos(eps);
    const double h = std::remainder((gast + d.longit) * deg - alpha, 2 * pi);
    const double phi = d.latit * deg;
    const double sin_e =
        std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(h);
    return {std::asin(std::fmax(-1.0, std::fmin(1.0, sin_e))) / deg, h / deg};
}

// The sun's elevation above `h0` [deg] at `hours`.
double above(const Day &d, double hours, double h0) {
    return sun_at(d, hours).elevation - h0;
}

// The instant between `lo` and `hi` [h] where the elevation above h0 changes its sign (it
// has opposite signs there), to 3 ms for half a day. The halving stops well before the last
// bits of the elevation decide a sign, where one library's sine may differ from another's
// (the page's WebAssembly build against the native library): every instant tried is then
// the same exact binary fraction, and so is the result.
double crossing(const Day &d, double lo, double hi, double h0) {
    const bool rising = above(d, lo, h0) < 0;
    for (int k = 0; k < 24; ++k) {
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
    // The date's 0 h on the clock: its day number (the Julian day at noon UT, the calendar
    // read as the records read it) less half a day and the zone.
    const double jd0 =
        static_cast<double>(day_number(static_cast<float>(year), static_cast<float>(month),
                                       static_cast<float>(day))) -
        0.5;
    const Day d{jd0 - zone / 24, latit, longit};

    // Transit: the hour angle falls to 0 near the mean solar noon of the longitude, at 15 deg
    // per hour; Newton's steps reach it within a few. The sun's position is the same for a
    // longitude and that longitude plus 360 deg: the guess starts from the meridian within
    // -180 to 180, so that a site given west of -180 finds the transit of the same day.
    double noon = 12 + zone - std::remainder(longit, 360.0) / 15;
    for (int k = 0; k < 8; ++k)
        noon -= sun_at(d, noon).hour_angle / 15;
    // Held to 2^-20 h (3.4 ms), whose last bits no longer depend on those of the library's
    // functions, so that the rise and set searches start from the same instants everywhere.
    noon = std::round(noon * 1048576) / 1048576;
    e.noon = noon;

    // The horizon: refraction at the station pressure estimate of the elevation and latitude.
    const double p = pressure_estimate(altit, latit, kLatitudeTolerance, false, false).p;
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

// Universal time of the record and the sun's position for the site: apparent solar zenith
// angle z [deg] and sun-earth distance factor radius [-].
#include "dialogue/model_state.h"
#include "site/site.h"

#include <cmath>
#include <cstdint>

namespace {

// Single-precision constants of the sun's position.
const float pi = 3.1415927f;
const float twopi = f32(static_cast<double>(pi) + pi); // 6.2831855
// Degrees to radians [rad/deg], the same value as degrad.
const float rad = f32(static_cast<double>(pi) / 180);
const float au = 149597888.0f;       // astronomical unit [km]
const float earth_radius = 6371.01f; // mean radius of the earth [km]

// A typed calendar value as a whole number: truncated toward zero, limited to the 32-bit
// range so that the conversion is defined for any typed value, NaN taken as 0.
std::int64_t whole(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int64_t>(v);
}

} // namespace

// Day number of the date at noon, in whole numbers: every quotient truncated toward zero,
// so a = -1 in January and February and 0 from March on. The day is used as typed (0 or one
// past the month's end included). 64-bit arithmetic keeps the limited values from overflow.
std::int64_t day_number(float year, float month, float day) {
    const std::int64_t y = whole(year);
    const std::int64_t m = whole(month);
    const std::int64_t d = whole(day);
    const std::int64_t a = (m - 14) / 12;
    return 1461 * (y + 4800 + a) / 4 + 367 * (m - 2 - 12 * a) / 12 -
           3 * ((y + 4900 + a) / 100) / 4 + d - 32075;
}

// Local clock time to universal time [h]. A conversion that crosses midnight moves the day by
// one, at most once either way; the month and the year are left as they are.
void conv2univ_time() {
    if (ms.idata == 0) return;
    ms.hourut = ms.hour;
    if (ms.jhour != 1) {
        ms.hourut = f32(static_cast<double>(ms.hour) - ms.zone);
        if (ms.hourut > 24) {
            ms.hourut = f32(static_cast<double>(ms.hourut) - 24);
            ms.day = f32(static_cast<double>(ms.day) + 1);
        }
        if (ms.hourut < 0) {
            ms.hourut = f32(static_cast<double>(ms.hourut) + 24);
            ms.day = f32(static_cast<double>(ms.day) - 1);
        }
    }
    sunpsa();
}

// Sun's position in single precision: every intermediate is rounded to float when formed,
// the library functions run in double on those float values.
void sunpsa() {
    // Julian date and days from 1 January 2000, 12 h UT. JD is a float, so it moves in steps
    // of a quarter of a day; GMST below still follows the exact hour.
    const float j0 = f32(static_cast<double>(day_number(ms.year, ms.month, ms.day)));
    const float jd = f32(static_cast<double>(j0) - 0.5 + static_cast<double>(ms.hourut) / 24);
    const float n = f32(static_cast<double>(jd) - 2451545);
    const double dn = n;

    // Ecliptic coordinates [rad]: longitude of the ascending node of the moon's orbit, mean
    // longitude and mean anomaly of the sun, ecliptic longitude and obliquity.
    const float omega = f32(2.1429 - 0.0010394594 * dn);
    const float l = f32(4.895063 + 0.017202791698 * dn);
    const float g = f32(6.24006 + 0.0172019699 * dn);
    const double dg = g;
    const double domega = omega;
    const float lambda =
        f32(static_cast<double>(l) + 0.03341607 * std::sin(dg) + 0.00034894 * std::sin(2 * dg) -
            0.0001134 - 0.0000203 * std::sin(domega));
    const float eps = f32(0.4090928 - 6.214e-9 * dn + 0.0000396 * std::cos(domega));

    // Celestial coordinates [rad]: right ascension in 0 to 2 pi, declination.
    const double sinlambda = f32(std::sin(static_cast<double>(lambda)));
    const double deps = eps;
    const float y = f32(std::cos(deps) * sinlambda);
    const float x = f32(std::cos(static_cast<double>(lambda)));
    float alpha = f32(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    if (alpha < 0) alpha = f32(static_cast<double>(alpha) + twopi);
    const float delta = f32(std::asin(std::sin(deps) * sinlambda));

    // Sidereal time [h], local sidereal time and hour angle [rad], none reduced to one turn.
    const float gmst = f32(6.6974243242 + 0.0657098283 * dn + static_cast<double>(ms.hourut));
    const float lmst = f32((15 * static_cast<double>(gmst) + static_cast<double>(ms.longit)) * rad);
    const float hour_angle = f32(static_cast<double>(lmst) - alpha);

    // Geometric zenith angle [rad]. Near the zenith the rounded sines and cosines can put the
    // cosine a few units of the last place above 1; it is held at 1 (zenith angle 0).
    const float phi = f32(static_cast<double>(ms.latit) * rad);
    const double cosphi = f32(std::cos(static_cast<double>(phi)));
    const double sinphi = f32(std::sin(static_cast<double>(phi)));
    const double cosomega = f32(std::cos(static_cast<double>(hour_angle)));
    const double ddelta = delta;
    double cosz = std::sin(ddelta) * sinphi + std::cos(ddelta) * (cosphi * cosomega);
    if (cosz > 1) cosz = 1;
    if (cosz < -1) cosz = -1;
    const float theta = f32(std::acos(cosz));

    // Parallax: the zenith angle seen from the ground rather than from the earth's centre
    // [deg].
    const double dtheta = theta;
    const float theta_p =
        f32((dtheta + static_cast<double>(earth_radius) / au * std::sin(dtheta)) / rad);

    // Sun-earth distance factor from the mean anomaly.
    ms.radius = f32(1.00014 - 0.01671 * std::cos(dg) - 0.00014 * std::cos(2 * dg));

    // Refraction [deg] of the apparent elevation e, scaled by pressure over temperature: the
    // record's station pressure [hPa] and absolute air temperature [K].
    const float e = f32(90 - static_cast<double>(theta_p));
    const double de = e;
    const float f = f32(static_cast<double>(ms.p) / ms.tabs);
    const double df = f;
    float refr = 0;
    if (e < 15 && e >= -2.5) {
        const double e2 = f32(de * de);
        refr = f32(df * (0.1594 + 0.0196 * de + 0.00002 * e2) / (1 + 0.505 * de + 0.0845 * e2));
    } else if (e >= 15 && e < 90) {
        refr = f32(0.00452 * df / std::tan(de * rad));
    }
    ms.z = f32(90 - (de + static_cast<double>(refr)));
}

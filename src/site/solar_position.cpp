// Universal time of the record and the sun's position for the site: apparent solar zenith
// angle z [deg] and sun-earth distance factor radius [-].
#include "record/kept.h"
#include "record/model_state.h"
#include "site/site.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace clearsky::detail {

namespace {

// Single-precision constants of the sun's position, held as double so that every formula
// that uses them runs in double. This pi is the float nearest to pi, as the model's sun
// takes it, not the double of record/units.h: its last bits show in the printed results.
const double pi = 3.1415927f;
const double twopi = f32(pi + pi); // 6.2831855
// Degrees to radians [rad/deg], the same value as degrad.
const double rad = f32(pi / 180);
const double au = 149597888.0f;       // astronomical unit [km]
const double earth_radius = 6371.01f; // mean radius of the earth [km]

// A typed calendar value as a whole number: truncated toward zero, limited to the 32-bit
// range so that the conversion is defined for any typed value, NaN taken as 0.
std::int64_t whole(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int64_t>(v);
}

// The terms of the sun's position that depend on the days n from 1 January 2000, 12 h UT,
// alone. n is a float that moves in quarter-day steps, so a series of records asks for the
// same n many times over: the terms of the last n asked for are kept per thread and formed
// anew whenever n differs from it in any bit. The key is the exact value, so the terms of a
// record never depend on the records evaluated before it (see record/kept.h).
struct DayTerms {
    std::uint32_t key = 0;
    bool valid = false;
    double alpha = 0; // right ascension, 0 to 2 pi [rad]
    double sindelta = 0, cosdelta = 0;
    // The azimuth's rates: of the ecliptic longitude [rad/d], and of the declination and the
    // right ascension per unit of ecliptic longitude.
    double lambda_rate = 0, delta_rate = 0, alpha_rate = 0;
    float radius = 0; // sun-earth distance factor [-]
};

const DayTerms &day_terms(DayTerms &t, double n) {
    const float nf = static_cast<float>(n);
    std::uint32_t key;
    std::memcpy(&key, &nf, sizeof key);
    if (t.valid && t.key == key) return t;

    // Ecliptic coordinates [rad]: longitude of the ascending node of the moon's orbit, mean
    // longitude and mean anomaly of the sun, ecliptic longitude and obliquity.
    const double omega = f32(2.1429 - 0.0010394594 * n);
    const double l = f32(4.895063 + 0.017202791698 * n);
    const double g = f32(6.24006 + 0.0172019699 * n);
    const double lambda = f32(l + 0.03341607 * std::sin(g) + 0.00034894 * std::sin(2 * g) -
                              0.0001134 - 0.0000203 * std::sin(omega));
    const double eps = f32(0.4090928 - 6.214e-9 * n + 0.0000396 * std::cos(omega));

    // Celestial coordinates [rad]: right ascension in 0 to 2 pi, declination.
    const double sinlambda = f32(std::sin(lambda));
    const double coseps = std::cos(eps), sineps = std::sin(eps);
    const double y = f32(coseps * sinlambda);
    const double x = f32(std::cos(lambda));
    double alpha = f32(std::atan2(y, x));
    if (alpha < 0) alpha = f32(alpha + twopi);
    const double delta = f32(std::asin(sineps * sinlambda));

    t.alpha = alpha;
    t.sindelta = std::sin(delta);
    t.cosdelta = std::cos(delta);
    // Sun-earth distance factor from the mean anomaly.
    const double cosg = std::cos(g);
    t.radius = f32(1.00014 - 0.01671 * cosg - 0.00014 * std::cos(2 * g));
    t.lambda_rate = 0.017202791698 + 0.03341607 * 0.0172019699 * cosg;
    t.delta_rate = sineps * x / t.cosdelta;
    t.alpha_rate = coseps / (t.cosdelta * t.cosdelta);
    t.key = key;
    t.valid = true;
    return t;
}

// The latitude's sine and cosine, kept per thread for the last latitude [deg] asked for, by
// its exact value, as the day's terms are.
struct LatitudeTerms {
    std::uint64_t key = 0;
    bool valid = false;
    double cosphi = 0, sinphi = 0;
};

const LatitudeTerms &latitude_terms(LatitudeTerms &t, double latit) {
    std::uint64_t key;
    std::memcpy(&key, &latit, sizeof key);
    if (t.valid && t.key == key) return t;
    const double phi = f32(latit * rad);
    t.cosphi = f32(std::cos(phi));
    t.sinphi = f32(std::sin(phi));
    t.key = key;
    t.valid = true;
    return t;
}

// The hour angle's cosine and sine, kept per thread for many hour angles [rad] at once by
// their exact values. A grid of sites evaluates one instant at every cell, row after row of
// latitude: each row repeats the hour angles of the row before (they depend on the longitude
// and the time alone), so the table meets a record's hour angle one row after it was formed.
// The slot of an angle follows from its bits; a slot holds the last angle formed there.
//
// A series at one site never repeats an hour angle, and there the table would only cost its
// stores: the table counts its hits over a window of lookups and, when they are few, is left
// aside for a stretch of records, after which it is tried again. Either way a record gets the
// same bits: the kept values are those that the library's calls give for the same angle.
class HourAngleTerms {
  public:
    struct Terms {
        double cosomega; // the cosine as the sun uses it, rounded to float
        double sinomega; // the sine, unrounded
    };

    Terms get(double hour_angle) {
        if (skip_ > 0) {
            --skip_;
            return form(hour_angle);
        }
        const float h = static_cast<float>(hour_angle);
        std::uint32_t key;
        std::memcpy(&key, &h, sizeof key);
        Slot &slot = slots_[(key * 2654435761u) >> (32 - kSlotBits)];
        const bool hit = slot.valid && slot.key == key;
        if (!hit) {
            slot.terms = form(hour_angle);
            slot.key = key;
            slot.valid = true;
        }
        hits_ += hit ? 1 : 0;
        if (++lookups_ == kWindow) {
            if (hits_ < kWindow / 8) skip_ = kSkip;
            lookups_ = hits_ = 0;
        }
        return slot.terms;
    }

  private:
    static constexpr int kSlotBits = 10;
    static constexpr int kWindow = 1024; // lookups over which the hits are counted
    static constexpr int kSkip = 16384;  // records without the table after a poor window

    // Both from one call (the same values as the two functions give apart).
    static Terms form(double hour_angle) {
        double sine = 0, cosine = 0;
        ::sincos(hour_angle, &sine, &cosine);
        return {f32(cosine), sine};
    }

    struct Slot {
        std::uint32_t key = 0;
        bool valid = false;
        Terms terms{};
    };
    Slot slots_[1 << kSlotBits];
    int lookups_ = 0, hits_ = 0, skip_ = 0;
};

// A day number of a date (day_number), kept by the bits of the date's typed values.
struct DayNumber {
    std::uint32_t key[3] = {};
    bool valid = false;
    std::int64_t v = 0;

    std::int64_t get(float year, float month, float day) {
        const float date[3] = {year, month, day};
        std::uint32_t k[3];
        std::memcpy(k, date, sizeof k);
        if (!valid || k[0] != key[0] || k[1] != key[1] || k[2] != key[2]) {
            v = day_number(year, month, day);
            std::memcpy(key, k, sizeof key);
            valid = true;
        }
        return v;
    }
};

// The terms kept by each thread.
struct SunKept {
    DayTerms day;
    LatitudeTerms latitude;
    HourAngleTerms hour_angles;
    DayNumber day_number;
};

SunPosition sun_position_kept(SunKept &kept, std::int64_t day, double hourut, double latit,
                              double longit, double p, double tabs, bool with_azimuth,
                              bool night_early = false);

// The cosine of 93 deg, below which the sun is certainly below the horizon. A cosine of the
// geometric zenith angle below it gives an acos above 1.6231562 rad, and the float of it one
// unit of the last place (1.2e-7 rad) less at most; the parallax only adds to it, so the
// zenith angle from the ground theta_p is above 92.9999 deg after its rounding (the roundings
// of the division by rad and of the float are below 1e-5 deg). The apparent elevation
// e = 90 - theta_p is then below -2.9999 deg, beyond the refraction's range (below -2.5 deg
// the refraction is 0 whatever the pressure and temperature), so z = 90 - e lies above
// 92.9999 deg: above 90, the outcome sun_below_horizon. A NaN cosine is never below it.
constexpr double kBelowHorizonCos = -0.052335956242943835; // cos 93 deg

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
bool universal_time_and_sun(ModelState &ms) {
    const double idata = ms.idata, jhour = ms.jhour, hour = ms.hour, zone = ms.zone;
    if (idata == 0) return false;
    ms.hourut = f32(hour);
    if (jhour != 1) {
        ms.hourut = f32(hour - zone);
        if (ms.hourut > 24) {
            ms.hourut = f32(ms.hourut - 24.0);
            ms.day = f32(ms.day + 1.0);
        }
        if (ms.hourut < 0) {
            ms.hourut = f32(ms.hourut + 24.0);
            ms.day = f32(ms.day - 1.0);
        }
    }
    return solar_position(ms);
}

// Sun's position in single precision: every intermediate is rounded to float when formed,
// the library functions run in double on those float values.
SunPosition sun_position(std::int64_t day, double hourut, double latit, double longit, double p,
                         double tabs, bool with_azimuth) {
    return with_kept<SunKept>([&](SunKept &kept) {
        return sun_position_kept(kept, day, hourut, latit, longit, p, tabs, with_azimuth);
    });
}

namespace {

// With `night_early`, a sun certainly below the horizon (kBelowHorizonCos) returns with the
// distance factor alone, the zenith angles and the azimuth NaN.
SunPosition sun_position_kept(SunKept &kept, std::int64_t day, double hourut, double latit,
                              double longit, double p, double tabs, bool with_azimuth,
                              bool night_early) {
    SunPosition sun;

    // Julian date and days from 1 January 2000, 12 h UT. JD is a float, so it moves in steps
    // of a quarter of a day; GMST below still follows the exact hour.
    const double j0 = f32(static_cast<double>(day));
    const double jd = f32(j0 - 0.5 + hourut / 24);
    const double n = f32(jd - 2451545);

    const DayTerms &t = day_terms(kept.day, n);
    const double alpha = t.alpha, sindelta = t.sindelta, cosdelta = t.cosdelta;

    // Sidereal time [h], local sidereal time and hour angle [rad], none reduced to one turn.
    const double gmst = f32(6.6974243242 + 0.0657098283 * n + hourut);
    const double lmst = f32((15 * gmst + longit) * rad);
    const double hour_angle = f32(lmst - alpha);

    // Geometric zenith angle [rad]. Near the zenith the rounded sines and cosines can put the
    // cosine a few units of the last place above 1; it is held at 1 (zenith angle 0).
    const LatitudeTerms &lt = latitude_terms(kept.latitude, latit);
    const double cosphi = lt.cosphi, sinphi = lt.sinphi;
    const HourAngleTerms::Terms omega = kept.hour_angles.get(hour_angle);
    const double cosomega = omega.cosomega;
    double cosz = sindelta * sinphi + cosdelta * (cosphi * cosomega);
    if (cosz > 1) cosz = 1;
    if (cosz < -1) cosz = -1;
    if (night_early && cosz < kBelowHorizonCos) {
        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        sun.z = sun.zenith = sun.azimuth = nan;
        sun.hour_angle = std::numeric_limits<double>::quiet_NaN();
        sun.radius = t.radius;
        sun.below_horizon = true;
        return sun;
    }
    const double theta = f32(std::acos(cosz));

    // Parallax: the zenith angle seen from the ground rather than from the earth's centre
    // [deg].
    const double theta_p = f32((theta + earth_radius / au * std::sin(theta)) / rad);
    sun.zenith = static_cast<float>(theta_p);

    sun.radius = t.radius;

    // Azimuth [deg], clockwise from north in 0 to 360: the angle from south towards west of
    // the hour angle w, declination d and latitude above, turned by half a turn. The model
    // never uses it, so it is freed from the quarter-day steps of the float Julian date: d,
    // the right ascension a and the sidereal time are carried over the days dn [d] between the
    // exact date and the stored one along their rates, to first order (the rest is below
    // 0.0001 deg over a quarter of a day). The ecliptic longitude l moves at the sun's mean
    // motion with the rate of the equation of the centre; sin d = sin e sin l and
    // tan a = cos e tan l give dd = sin e cos l / cos d dl and da = cos e / cos^2 d dl. The
    // sines and cosines of the carried d and w follow from those above to first order too.
    // The parallax moves the sun towards the horizon only: the azimuth is the same from the
    // ground.
    if (with_azimuth) {
        const double dn = (j0 - 0.5 + hourut / 24 - 2451545) - n;
        const double dlambda = t.lambda_rate * dn;
        const double ddelta = t.delta_rate * dlambda;
        const double domega = 15 * 0.0657098283 * rad * dn - t.alpha_rate * dlambda;
        const double sinomega = omega.sinomega;
        const double sin_w = sinomega + cosomega * domega, cos_w = cosomega - sinomega * domega;
        const double sin_d = sindelta + cosdelta * ddelta, cos_d = cosdelta - sindelta * ddelta;
        double az = std::atan2(sin_w * cos_d, cos_w * sinphi * cos_d - sin_d * cosphi) / rad + 180;
        if (az >= 360) az -= 360;
        sun.azimuth = f32(az);
        sun.hour_angle = hour_angle + domega;
    } else {
        sun.azimuth = std::numeric_limits<float>::quiet_NaN();
        sun.hour_angle = std::numeric_limits<double>::quiet_NaN();
    }

    // Refraction [deg] of the apparent elevation e, scaled by pressure over temperature: the
    // record's station pressure [hPa] and absolute air temperature [K].
    const double e = f32(90 - theta_p);
    const double f = f32(p / tabs);
    double refr = 0;
    if (e < 15 && e >= -2.5) {
        const double e2 = f32(e * e);
        refr = f32(f * (0.1594 + 0.0196 * e + 0.00002 * e2) / (1 + 0.505 * e + 0.0845 * e2));
    } else if (e >= 15 && e < 90) {
        refr = f32(0.00452 * f / std::tan(e * rad));
    }
    sun.z = f32(90 - (e + refr));
    return sun;
}

} // namespace

// The record's sun: the apparent zenith angle and distance factor that the model uses, and
// beside them the true zenith angle and the azimuth.
bool solar_position(ModelState &ms) {
    const float year = ms.year, month = ms.month, day = ms.day;
    const bool night_early = ms.night_zenith_wanted == 0;
    const SunPosition sun = with_kept<SunKept>([&](SunKept &kept) {
        const std::int64_t d = kept.day_number.get(year, month, day);
        return sun_position_kept(kept, d, ms.hourut, ms.latit, ms.longit, ms.p, ms.tabs,
                                 ms.azimuth_wanted != 0, night_early);
    });
    ms.radius = sun.radius;
    ms.z = sun.z;
    ms.zt = sun.zenith;
    ms.azim = sun.azimuth;
    return sun.below_horizon;
}

} // namespace clearsky::detail

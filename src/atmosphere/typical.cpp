#include "atmosphere/typical.h"

#include "record/kept.h"
#include "record/model_state.h"
#include "record/units.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace clearsky::detail {

namespace {

// Days from 1970-01-01 to the proleptic Gregorian date y-m-d, for a month 1 to 12 and any day
// (the day added as it is, so that day 0 is the last day of the month before).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;                                  // [0, 399]
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1; // from 1 March
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The year in which a day count since 1970-01-01 falls.
std::int64_t year_of_days(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    return yoe + era * 400 + (mp >= 10);
}

// The day of the year (1 on 1 January) of a date: the month taken modulo 12 into its year, the
// day counted on from the month's start, and the date so found placed in its own year (day 0
// of January is 31 December of the year before, day 365 or 366).
std::int64_t day_of_year(int year, int month, int day) {
    const std::int64_t m0 = static_cast<std::int64_t>(month) - 1;
    const std::int64_t carry = m0 >= 0 ? m0 / 12 : (m0 - 11) / 12; // floor division
    const std::int64_t y = static_cast<std::int64_t>(year) + carry;
    const std::int64_t m = m0 - 12 * carry + 1;
    const std::int64_t days = days_from_civil(y, m, day);
    const std::int64_t in_year = year_of_days(days);
    return days - days_from_civil(in_year, 1, 0);
}

// Total ozone [DU] of Van Heuklon (1979) at `latitude` [deg] and `longitude` [deg, east
// positive, -180 to 180] on day `e` of the year; angles of the sines in degrees.
double van_heuklon_ozone(double latitude, double longitude, double e) {
    const bool north = latitude >= 0;
    const double a = north ? 150.0 : 100.0;
    const double beta = north ? 1.28 : 1.5;
    const double c = north ? 40.0 : 30.0;
    const double f = north ? -30.0 : 152.625;
    const double h = north ? 3.0 : 2.0;
    const double i = north ? (longitude > 0 ? 20.0 : 0.0) : -75.0;
    const double d = 0.9865, g = 20.0, j = 235.0;
    const double s = std::sin(beta * latitude * kDegree);
    return j +
           (a + c * std::sin(d * (e + f) * kDegree) + g * std::sin(h * (longitude + i) * kDegree)) *
               s * s;
}

// Precipitable water at sea level [cm] from the AFGL reference atmospheres' columns, by the
// latitude [deg] and day `e` of the year.
double afgl_water(double latitude, double e) {
    const bool north = latitude >= 0;
    const double peak = north ? 200.0 : 17.0; // the day of the summer's peak
    const double season = std::cos(2.0 * kPi * (e - peak) / 365.25);
    const double tropical = 4.12;
    const double mid = (2.92 + 0.85) / 2.0 + (2.92 - 0.85) / 2.0 * season;
    const double sub = (2.08 + 0.42) / 2.0 + (2.08 - 0.42) / 2.0 * season;
    const double lat = std::fabs(latitude);
    if (lat <= 15.0) return tropical;
    if (lat <= 45.0) return tropical + (mid - tropical) * (lat - 15.0) / 30.0;
    if (lat <= 60.0) return mid + (sub - mid) * (lat - 45.0) / 15.0;
    if (lat > 60.0) return sub;
    return lat; // NaN
}

// A double rounded to float once, as IEEE arithmetic rounds it, a value beyond the float range
// becoming an infinity without an out-of-range conversion.
float to_float(double v) {
    constexpr double overflow = 0x1.ffffffp127; // halfway between the largest float and 2^128
    if (v >= overflow) return std::numeric_limits<float>::infinity();
    if (v <= -overflow) return -std::numeric_limits<float>::infinity();
    return f32(v);
}

// The typical atmosphere, computed afresh.
TypicalAtmosphere compute(double latitude, double longitude, double altitude_km, int year,
                          int month, int day) {
    const double e = static_cast<double>(day_of_year(year, month, day));
    // The longitude into -180 to 180 (180 stays 180; any infinite value becomes NaN).
    double lon = std::fmod(longitude, 360.0);
    if (lon > 180.0) lon -= 360.0;
    if (lon < -180.0) lon += 360.0;

    TypicalAtmosphere a;
    a.uo = to_float(van_heuklon_ozone(latitude, lon, e) / 1000.0);
    a.w = to_float(afgl_water(latitude, e) * std::exp(-altitude_km / 2.0));
    a.aod550 = to_float(0.10 * std::exp(-altitude_km / 1.5));
    a.alpha = 1.3f;
    // The standard atmosphere's pressure [hPa], h in metres, falling to 0 where its formula
    // ends (44.3 km) rather than to the power of a negative number.
    const double base = 1.0 - 2.25577e-5 * (altitude_km * 1000.0);
    a.p = to_float(1013.25 * std::pow(base < 0.0 ? 0.0 : base, 5.25588));
    a.rog = 0.2f;
    return a;
}

} // namespace

TypicalAtmosphere typical_atmosphere(double latitude, double longitude, double altitude_km,
                                     int year, int month, int day) {
    return compute(latitude, longitude, altitude_km, year, month, day);
}

// The arguments compared bit for bit, so that a NaN matches itself and -0 does not match 0.
TypicalAtmosphere TypicalAtmosphereCache::operator()(double latitude, double longitude,
                                                     double altitude_km, int year, int month,
                                                     int day) {
    if (!filled_ || !same_bits(latitude, latitude_) || !same_bits(longitude, longitude_) ||
        !same_bits(altitude_km, altitude_km_) || year != year_ || month != month_ || day != day_) {
        last_ = compute(latitude, longitude, altitude_km, year, month, day);
        latitude_ = latitude;
        longitude_ = longitude;
        altitude_km_ = altitude_km;
        year_ = year;
        month_ = month;
        day_ = day;
        filled_ = true;
    }
    return last_;
}

} // namespace clearsky::detail

// The typical atmosphere of a site and a date, for a user who knows only where and when: ozone
// from Van Heuklon's latitude-longitude-season formula, precipitable water from the AFGL
// reference atmospheres by latitude and season, scaled with elevation, a continental aerosol
// thinning with elevation, the standard atmosphere's pressure and a common ground albedo.
#pragma once

namespace clearsky::detail {

struct TypicalAtmosphere {
    float uo;     // reduced ozone vertical pathlength [atm-cm]
    float w;      // precipitable water [cm]
    float aod550; // aerosol optical depth at 550 nm [-]
    float alpha;  // Angstrom wavelength exponent of both bands [-]
    float p;      // station pressure [hPa]
    float rog;    // regional ground albedo [-]
};

// The typical atmosphere at `latitude` [deg, north positive], `longitude` [deg, east positive;
// any value, taken modulo 360 into -180 to 180], `altitude_km` [km above sea level, as the
// model holds the site's elevation] on the calendar date `year`-`month`-`day` (the day of the
// month used as given, so that day 0 is the last day of the month before; a month outside 1 to
// 12 counts on into the years after or before). Every value is computed in double and rounded
// to float once. Any input gives a defined value: a NaN makes NaN the values that depend on it,
// the pressure is 0 above the standard atmosphere's formula (44.3 km), and a value beyond the
// float range (far below the sea) is an infinity.
TypicalAtmosphere typical_atmosphere(double latitude, double longitude, double altitude_km,
                                     int year, int month, int day);

// typical_atmosphere with its last call's arguments and values kept: a call with the same
// arguments gives the same values again without computing them. The values depend on the
// site and the date alone, which the records of a time series share all day, so a caller
// that evaluates records in order and keeps one of these per thread (the library holds no
// thread-local storage) computes each day's values once. The same bits as typical_atmosphere.
class TypicalAtmosphereCache {
  public:
    TypicalAtmosphere operator()(double latitude, double longitude, double altitude_km, int year,
                                 int month, int day);

  private:
    bool filled_ = false;
    double latitude_ = 0, longitude_ = 0, altitude_km_ = 0;
    int year_ = 0, month_ = 0, day_ = 0;
    TypicalAtmosphere last_{};
};

} // namespace clearsky::detail

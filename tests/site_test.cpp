// Station pressure, precipitable water, universal time and the sun's position: each procedure
// run on a record set up by hand.
//
// How the expected values were obtained: the approximate figures in the comments ("about
// 268 hPa") are the worked values stated for these formulas, which the exact values agree
// with; every exact value is the float result of an independent rendering of the same steps
// in Python, tests/reference/site_reference.py (each stored value rounded to float32, the
// double-precision math library), pasted here as 9-digit literals, which name one float
// exactly. `%f` shows every bit of these values, so they are compared exactly.
// `/usr/bin/python3 tests/reference/site_reference.py --check tests/site_test.cpp` works the
// tables out again (ctest runs it).
#include "pipeline/pipeline.h"
#include "record/model_state.h"
#include "site/site.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace clearsky::detail;

namespace {

class Site : public ::testing::Test {
  protected:
    ModelState ms; // the record of the test, at its start values

    // The absolute temperature as the main loop forms it from a typed temperature [degC].
    static float tabs_of(float t) { return f32(static_cast<double>(t) + 273.15); }
};

// ---- Station pressure ----

enum class Proc { StartUp, PerRecord };

struct PressCase {
    const char *what;
    Proc proc;
    float idata, ipress, altit, latit, p_typed;
    float p;    // expected station pressure [hPa]
    float pcor; // expected latitude correction factor; 0 where the lower branch does not run
};

const PressCase press_cases[] = {
    // Both procedures at 10 km: the start-up one keeps the lower branch (altit > 10 fails) and
    // gives about 268 hPa at 45 deg and 290 at the equator; the per-record one takes the
    // high-elevation branch (altit >= 10) and gives about 265 at any latitude.
    {"start-up 10 km 45 deg", Proc::StartUp, 1, 0, 10, 45, 0, 267.8396f, 1},
    {"start-up 10 km 0 deg", Proc::StartUp, 1, 0, 10, 0, 0, 289.681915f, 1.08155f},
    {"per record 10 km 45 deg", Proc::PerRecord, 1, 0, 10, 45, 0, 264.992096f, 0},
    {"per record 10 km 0 deg", Proc::PerRecord, 1, 0, 10, 0, 0, 264.992096f, 0},
    // Sea level: 1013.25 * e^0.00177 at 45 deg; pcor = 0.993 (about 5.3 hPa less) at the
    // equator; at either pole pcor is just above 1 (about 4.1 hPa more).
    {"start-up sea level 45 deg", Proc::StartUp, 1, 0, 0, 45, 0, 1015.04504f, 1},
    {"start-up sea level 0 deg", Proc::StartUp, 1, 0, 0, 0, 0, 1007.9397f, 0.992999971f},
    {"per record sea level 0 deg", Proc::PerRecord, 1, 0, 0, 0, 0, 1007.9397f, 0.992999971f},
    {"start-up sea level 90 deg", Proc::StartUp, 1, 0, 0, 90, 0, 1017.39758f, 1.00231767f},
    {"per record sea level -90 deg", Proc::PerRecord, 1, 0, 0, -90, 0, 1017.39758f, 1.00231767f},
    // Within the 0.001 deg tolerance of 45 deg no correction is made, by either procedure.
    {"start-up 45.0005 deg", Proc::StartUp, 1, 0, 0, 45.0005f, 0, 1015.04504f, 1},
    {"per record 45.0005 deg", Proc::PerRecord, 1, 0, 0, 45.0005f, 0, 1015.04504f, 1},
    // Both latitude terms and the elevation term of the correction at once.
    {"start-up 2.5 km -33.4 deg", Proc::StartUp, 1, 0, 2.5f, -33.4f, 0, 750.373718f, 1.00547302f},
    // High and low elevations: about 98.7 hPa at 17 km, 0.0004 at 100 km, 129 hPa above
    // 1013.25 at -1 km; the estimate is not limited.
    {"start-up 17 km", Proc::StartUp, 1, 0, 17, 45, 0, 98.7325897f, 0},
    {"per record 100 km", Proc::PerRecord, 1, 0, 100, 45, 0, 0.00040091644f, 0},
    {"start-up -1 km", Proc::StartUp, 1, 0, -1, 45, 0, 1142.48193f, 1},
    // A pressure typed with the record counts as missing below 100 hPa only.
    {"per record typed 99.9 replaced", Proc::PerRecord, 1, 0, 0, 45, 99.9f, 1015.04504f, 1},
    {"per record typed -5 replaced", Proc::PerRecord, 0, 0, 0, 45, -5, 1015.04504f, 1},
    {"per record typed 100 kept", Proc::PerRecord, 1, 0, 0, 45, 100, 100, 0},
    // Runs whose pressure is typed: per record (ipress 0) or once at start-up (ipress 1 with
    // the zenith typed). Neither procedure touches it then; nor does the per-record one for
    // any ipress but 0.
    {"start-up, typed per record", Proc::StartUp, 0, 0, 0, 45, 950, 950, 0},
    {"start-up, typed at start-up", Proc::StartUp, 0, 1, 0, 45, 950, 950, 0},
    {"per record, typed at start-up", Proc::PerRecord, 0, 1, 0, 45, 50, 50, 0},
    {"per record, ipress 2", Proc::PerRecord, 1, 2, 0, 45, 50, 50, 0},
    // Runs in which no step would give p a value get the start-up estimate: the sun derived
    // with ipress 1, and a zenith-typed run whose ipress asks no pressure (at the preset site
    // 0 km, 45 deg).
    {"start-up, sun derived, ipress 1", Proc::StartUp, 1, 1, 2.5f, -33.4f, 0, 750.373718f,
     1.00547302f},
    {"start-up, zenith typed, ipress 2", Proc::StartUp, 0, 2, 0, 45, 0, 1015.04504f, 1},
    {"start-up, zenith typed, ipress 0.5", Proc::StartUp, 0, 0.5f, 0, 45, 0, 1015.04504f, 1},
    {"start-up, sun derived, ipress 0.5", Proc::StartUp, 2, 0.5f, 0, 0, 0, 1007.9397f,
     0.992999971f},
};

TEST_F(Site, PressureEstimateAndWhenItRuns) {
    for (const PressCase &c : press_cases) {
        SCOPED_TRACE(c.what);
        ms = ModelState{};
        ms.idata = c.idata;
        ms.ipress = c.ipress;
        ms.altit = c.altit;
        ms.latit = c.latit;
        ms.p = c.p_typed;
        if (c.proc == Proc::StartUp)
            startup_pressure(ms);
        else
            record_pressure(ms);
        EXPECT_EQ(ms.p, c.p);
        EXPECT_EQ(ms.pcor, c.pcor);
    }
}

// Near 45 deg the correction terms of an earlier estimate are left as they were, while pcor
// is set to 1 again.
TEST_F(Site, PressureWithinToleranceKeepsEarlierCorrectionTerms) {
    ms.idata = 1;
    ms.latit = 0;
    startup_pressure(ms);
    ms.latit = 45;
    startup_pressure(ms);
    EXPECT_EQ(ms.pcor, 1.0f);
    EXPECT_EQ(ms.alati, 45.0f);
    EXPECT_EQ(ms.pcor1, 0.992999971f);
    EXPECT_EQ(ms.pcor2, 0.00885500014f);
    EXPECT_EQ(ms.phi2, 0.0f);
    EXPECT_EQ(ms.p, 1015.04504f);
}

// A record that types no pressure takes the per-record estimate of its site, which the start
// state keeps: at 10 km the high formula (the start-up estimate takes the one below it), and
// where the record's elevation, latitude or tolerance differ from the start state's in any bit,
// the estimate of its own values.
TEST(PressureEstimate, KeptInTheStartStateForItsSiteAlone) {
    struct Case {
        const char *what;
        float start_altit, start_latit; // the start state's site
        float altit, latit, epsiln;     // the record's
        float p, alati, phi2, pcor1, pcor2, pcor;
    };
    const Case cases[] = {
        {"10 km, the high formula", 10, 45, 10, 45, 0.001f, 264.992096f, 45, 0, 0, 0, 1},
        {"45 deg, no correction", 0, 45, 0, 45, 0.001f, 1015.04504f, 45, 0, 0, 0, 1},
        {"33.4 S, corrected", 2.5f, -33.4f, 2.5f, -33.4f, 0.001f, 750.373718f, 33.4000015f,
         1115.56006f, 0.998648703f, 0.00272974232f, 1.00547302f},
        {"another elevation and latitude", 10, 45, 2.5f, -33.4f, 0.001f, 750.373718f, 33.4000015f,
         1115.56006f, 0.998648703f, 0.00272974232f, 1.00547302f},
        {"another tolerance", 0, 45.5f, 0, 45.5f, 0.5f, 1015.10303f, 45.5f, 2070.25f, 1.0000571f,
         -7.87167494e-07f, 1.0000571f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ModelState ms;
        start_run(ms, true, false, true, c.start_latit, 0, c.start_altit, 0, 0);
        ms.altit = c.altit;
        ms.latit = c.latit;
        ms.epsiln = c.epsiln;
        ms.p = 0;
        record_pressure(ms);
        EXPECT_EQ(ms.p, c.p);
        EXPECT_EQ(ms.alati, c.alati);
        EXPECT_EQ(ms.phi2, c.phi2);
        EXPECT_EQ(ms.pcor1, c.pcor1);
        EXPECT_EQ(ms.pcor2, c.pcor2);
        EXPECT_EQ(ms.pcor, c.pcor);
    }
}

// The estimate called directly: which branch it takes and what it computes there. The
// tolerance is an argument, so a latitude distance of exactly the tolerance can be tried.
TEST(PressureEstimate, BranchesAndIntermediates) {
    struct Case {
        const char *what;
        float altit, latit, epsiln;
        bool high_inclusive, lat_inclusive;
        bool low, corrected;
        float p, alati, phi2, pcor1, pcor2, pcor; // intermediates 0 where not computed
    };
    const Case cases[] = {
        {"10 km, below the high formula", 10, 45, 0.001f, false, false, true, false, 267.8396f, 45,
         0, 0, 0, 1},
        {"10 km, the high formula", 10, 45, 0.001f, true, true, false, false, 264.992096f, 0, 0, 0,
         0, 0},
        {"2.5 km at 33.4 S", 2.5f, -33.4f, 0.001f, false, false, true, true, 750.373718f,
         33.4000015f, 1115.56006f, 0.998648703f, 0.00272974232f, 1.00547302f},
        {"distance of exactly the tolerance, inclusive", 0, 45.5f, 0.5f, false, true, true, true,
         1015.10303f, 45.5f, 2070.25f, 1.0000571f, -7.87167494e-07f, 1.0000571f},
        {"distance of exactly the tolerance, exclusive", 0, 45.5f, 0.5f, false, false, true, false,
         1015.04504f, 45.5f, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PressureEstimate e =
            pressure_estimate(c.altit, c.latit, c.epsiln, c.high_inclusive, c.lat_inclusive);
        EXPECT_EQ(e.low, c.low);
        EXPECT_EQ(e.corrected, c.corrected);
        EXPECT_EQ(e.p, c.p);
        EXPECT_EQ(e.alati, c.alati);
        EXPECT_EQ(e.phi2, c.phi2);
        EXPECT_EQ(e.pcor1, c.pcor1);
        EXPECT_EQ(e.pcor2, c.pcor2);
        EXPECT_EQ(e.pcor, c.pcor);
    }
}

// ---- Precipitable water ----

// 15 degC and 50 %: es about 17.1 hPa, ev 8.53, rov 6.41 g/m3, t1 1.05, hv 2.15 km, w 1.38 cm.
TEST_F(Site, PrecipitableWaterIntermediates) {
    ms.iwater = 1;
    ms.tabs = tabs_of(15);
    ms.rh = 50;
    water_from_humidity(ms);
    EXPECT_EQ(ms.t0, 2.88150001f);
    EXPECT_EQ(ms.es, 17.0528641f);
    EXPECT_EQ(ms.ev, 8.52643204f);
    EXPECT_EQ(ms.rov, 6.41220856f);
    EXPECT_EQ(ms.t1, 1.05491483f);
    EXPECT_EQ(ms.hv, 2.15422988f);
    EXPECT_EQ(ms.w, 1.38133717f);
}

TEST_F(Site, PrecipitableWaterCases) {
    struct Case {
        float t, rh;
        float es, t1, hv, w;
    };
    const Case cases[] = {
        // 0 degC and 100 %: t1 is 1 in single precision, es about 6.11, hv about 2.32, w 1.12.
        {0, 100, 6.10982418f, 1, 2.31665587f, 1.12291777f},
        // No humidity, no water.
        {15, 0, 17.0528641f, 1.05491483f, 2.15422988f, 0},
        // 45 degC and 100 %: about 14.9 cm, which the record test then rejects.
        {45, 100, 95.9411697f, 1.16474462f, 2.27606893f, 14.8736448f},
        // Cold air: the scale height grows quickly as t1 falls.
        {-20, 80, 1.25379944f, 0.926780164f, 4.16363335f, 0.357496291f},
        // 80 degC at 10 %: about 7.19 cm.
        {80, 10, 474.021881f, 1.29287934f, 2.47118092f, 7.18791008f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " rh " << c.rh);
        ms = ModelState{};
        ms.iwater = 1;
        ms.tabs = tabs_of(c.t);
        ms.rh = c.rh;
        water_from_humidity(ms);
        EXPECT_EQ(ms.es, c.es);
        EXPECT_EQ(ms.t1, c.t1);
        EXPECT_EQ(ms.hv, c.hv);
        EXPECT_EQ(ms.w, c.w);
    }
}

// Only iwater exactly 1 derives the water; any other value leaves every field as it was.
TEST_F(Site, PrecipitableWaterOnlyWhenDerived) {
    for (float iwater : {0.0f, 2.0f, 0.5f}) {
        ms = ModelState{};
        ms.iwater = iwater;
        ms.tabs = tabs_of(15);
        ms.rh = 50;
        ms.w = 2.5f;
        water_from_humidity(ms);
        EXPECT_EQ(ms.w, 2.5f) << iwater;
        EXPECT_EQ(ms.t0, 0.0f) << iwater;
        EXPECT_EQ(ms.hv, 0.0f) << iwater;
    }
}

// ---- Universal time ----

TEST_F(Site, UniversalTimeAndMidnightCrossings) {
    struct Case {
        float jhour, hour, zone, day;
        float hourut, day_after;
    };
    const Case cases[] = {
        {0, 12, 1, 10, 11, 10},       // plain conversion, east of Greenwich
        {0, 23.5f, -2, 10, 1.5f, 11}, // past midnight: the next day
        {0, 1, 3, 10, 22, 9},         // before midnight: the day before
        {0, 26, 2, 10, 24, 10},       // exactly 24 is not adjusted
        {0, 3, 3, 10, 0, 10},         // exactly 0 is not adjusted
        {0, 38, -12, 10, 26, 11},     // 50 hours: one subtraction only
        {0, -30, 0, 10, -6, 9},       // -30 hours: one addition only
        {0, 1, 3, 0, 22, -1},         // the day may leave the month, unchecked
        {2, 1, 3, 10, 22, 9},         // any jhour but 1 means local time
        {1, 30, 5, 10, 30, 10},       // universal time as typed, even beyond a day
        {1, -3, 5, 10, -3, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "jhour " << c.jhour << " hour " << c.hour << " zone " << c.zone);
        ms = ModelState{};
        ms.idata = 1;
        ms.jhour = c.jhour;
        ms.hour = c.hour;
        ms.zone = c.zone;
        ms.year = 2008;
        ms.month = 6;
        ms.day = c.day;
        ms.p = 1013.25f;
        ms.tabs = tabs_of(15);
        universal_time_and_sun(ms);
        EXPECT_EQ(ms.hourut, c.hourut);
        EXPECT_EQ(ms.day, c.day_after);
        EXPECT_EQ(ms.month, 6.0f);
        EXPECT_EQ(ms.year, 2008.0f);
    }
}

// With the zenith typed (idata 0) nothing is converted or computed: z and radius keep their
// values. Any other idata, such as 2, derives the sun.
TEST_F(Site, OnlyAZenithTypedRunSkipsTheSun) {
    ms.idata = 0;
    ms.hour = 23.5f;
    ms.zone = -2;
    ms.year = 1999;
    ms.month = 12;
    ms.day = 31;
    ms.z = 33;
    ms.hourut = 7;
    ms.p = 1013.25f;
    ms.tabs = tabs_of(15);
    universal_time_and_sun(ms);
    EXPECT_EQ(ms.hourut, 7.0f);
    EXPECT_EQ(ms.day, 31.0f);
    EXPECT_EQ(ms.z, 33.0f);
    EXPECT_EQ(ms.radius, 1.0f);

    ms.idata = 2;
    universal_time_and_sun(ms);
    EXPECT_EQ(ms.hourut, 1.5f);
    EXPECT_EQ(ms.z, 148.717346f);
    EXPECT_EQ(ms.radius, 0.983313084f);
}

// 31 December 1999, 23.5 h at zone -2 is 1.5 h UT on "32 December 1999", whose day number is
// that of 1 January 2000: the same sun as at 1.5 h UT on 1 January 2000.
TEST_F(Site, CrossingIntoDayPastMonthEnd) {
    ms.idata = 1;
    ms.hour = 23.5f;
    ms.zone = -2;
    ms.year = 1999;
    ms.month = 12;
    ms.day = 31;
    ms.p = 1013.25f;
    ms.tabs = tabs_of(15);
    universal_time_and_sun(ms);
    EXPECT_EQ(ms.day, 32.0f);
    EXPECT_EQ(ms.month, 12.0f);
    EXPECT_EQ(ms.z, 148.717346f);
    EXPECT_EQ(ms.radius, 0.983313084f);
}

// ---- Day number ----

TEST(DayNumber, WholeNumbersTruncatedTowardZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float year, month, day;
        long long j0;
    };
    const Case cases[] = {
        {2000, 1, 1, 2451545},
        {2000, 1, 15, 2451545 + 14},
        {2008, 6, 21, 2454639}, // (6 - 14) / 12 truncates to 0
        {2000, 2, 29, 2451604},
        {2000, 3, 1, 2451605}, // -11 / 12 truncates to 0, not -1
        {2000, 1, 0, 2451544}, // day 0 and one past the month's end, as typed
        {2000, 1, 32, 2451576},
        {-4713, 11, 24, 0},              // origin of the day count
        {-5000, 1, 1, -105153},          // negative quotients truncate toward zero
        {2000.9f, 1.9f, 15.7f, 2451559}, // fractions dropped
        {2000, 1, -0.5f, 2451544},
        // Values beyond the 32-bit range are held at its ends, NaN is 0, and the arithmetic
        // does not overflow.
        {nan, 1, 1, 1721060},
        {nan, nan, nan, 1721028},
        {1e30f, 1, 1, 784354017000LL},
        {-1e30f, 1, 1, -784350575245LL},
        {2008, 1e30f, 21, 65365145786LL},
        {2008, -1e30f, 21, -65360236903LL},
        {2008, 6, 1e30f, 2149938265LL},
        {2008, 6, -1e30f, -2145029030LL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(day_number(c.year, c.month, c.day), c.j0)
            << c.year << "-" << c.month << "-" << c.day;
}

// ---- Sun's position ----

struct SunCase {
    const char *what;
    float year, month, day, hourut, latit, longit, p, t;
    float z, radius;
};

const SunCase sun_cases[] = {
    // what, year, month, day, hourut, latit, longit, p [hPa], t [degC] -> z, radius
    // n = 0 on the equator at Greenwich: geometric zenith angle about 23.0 deg (the apparent
    // one 0.006 deg less), radius about 0.983.
    {"1 Jan 2000 12 h, 0 N 0 E", 2000, 1, 1, 12, 0, 0, 1013.25f, 15, 23.0406857f, 0.98330605f},
    // Without pressure there is no refraction: z is the geometric angle with parallax.
    {"same, no pressure", 2000, 1, 1, 12, 0, 0, 0, 15, 23.0474472f, 0.98330605f},
    // Cases chosen so that rounding any of sin(lambda), either atan2 argument, the
    // trigonometric values of the zenith step, the degree factor, 2 pi, the elevation or the
    // refraction factor differently, holding JD in double, reducing LMST to one turn, another
    // earth radius, no parallax, another pressure or temperature, or e*e not rounded, each
    // changes the printed z or radius.
    {"16 Feb 2024, 30 S 51 E, 900 hPa", 2024, 2, 16, 6.34f, -30.01f, 51.1f, 900, 15, 38.6804428f,
     0.987786174f},
    {"7 Sep 1997, 8 S 155 W", 1997, 9, 7, 0.9f, -7.96f, -154.85f, 1013.25f, 15, 41.4649506f,
     1.00775254f},
    {"2 Oct 2046, low sun", 2046, 10, 2, 21.47f, 19.67f, -68.65f, 1013.25f, 15, 78.2621994f,
     1.00082433f},
    {"12 Feb 2010, 30 S 16 E", 2010, 2, 12, 11.26f, -30.41f, 15.75f, 1013.25f, 15, 16.803854f,
     0.987185657f},
    {"2 Feb 1998, 36 S 166 W", 1998, 2, 2, 0.8f, -35.71f, -165.8f, 1013.25f, 15, 27.6022949f,
     0.985463619f},
    {"9 Jan 1997, 4 N 63 E", 1997, 1, 9, 2.81f, 3.52f, 63.11f, 1013.25f, 15, 78.8000717f,
     0.983375072f},
    {"18 Aug 2000, 14 N 36 E", 2000, 8, 18, 7.09f, 13.64f, 35.66f, 1013.25f, 15, 37.8480492f,
     1.01216102f},
    {"1 Jul 2049, 52 N 164 W, 31.5 degC", 2049, 7, 1, 17.25f, 51.96f, -164.44f, 1013.25f, 31.5f,
     70.0442047f, 1.01667893f},
    {"20 Jul 2022, 15 S 100 E, -5 degC", 2022, 7, 20, 8.26f, -15.37f, 100.09f, 1007.9397f, -5,
     55.0295715f, 1.01618207f},
    // Geometric elevation -0.32 deg: refraction lifts the sun to a zenith angle below 90.
    {"sunset, elevation just below 0", 2000, 1, 1, 18.08f, 0, 0, 1013.25f, 15, 89.6856918f,
     0.98330301f},
    // Elevation -2.53 deg: below -2.5 there is no refraction.
    {"below -2.5 deg", 2000, 1, 1, 18.24f, 0, 0, 1013.25f, 15, 92.5307388f, 0.98330301f},
    // Elevations exactly on the bounds of the refraction formulas: -2.5 deg is refracted by
    // the low-sun formula, 15 deg by the high-sun one.
    {"elevation exactly -2.5 deg", 2010, 3, 4, 18.0607491f, 40, 0, 1013.25f, 15, 91.03685f,
     0.991670907f},
    {"elevation exactly 15 deg", 2010, 3, 4, 17.2631416f, -35.5f, 0, 1013.25f, 15, 74.9406815f,
     0.991670907f},
    // Sun at the zenith: the rounded cosine of the zenith angle lies above 1 and is held at 1.
    {"sun overhead", 2000, 1, 1, 12, -23.0327873f, 0.822873116f, 1013.25f, 15, 0, 0.98330605f},

};

TEST_F(Site, SunPosition) {
    for (const SunCase &c : sun_cases) {
        SCOPED_TRACE(c.what);
        ms = ModelState{};
        ms.year = c.year;
        ms.month = c.month;
        ms.day = c.day;
        ms.hourut = c.hourut;
        ms.latit = c.latit;
        ms.longit = c.longit;
        ms.p = c.p;
        ms.tabs = tabs_of(c.t);
        solar_position(ms);
        EXPECT_EQ(ms.z, c.z);
        EXPECT_EQ(ms.radius, c.radius);
    }
}

// JD is held in single precision and moves in quarter-day steps: on 1 January 2000 the
// universal times 10 h and 14 h fall in the step of JD 2451545 and share the distance factor
// (and all ecliptic quantities), while 16 h lies in the next step. The hour angle follows the
// exact hour in every case.
TEST_F(Site, JulianDateMovesInQuarterDays) {
    struct Case {
        float hourut, z, radius;
    };
    const Case cases[] = {
        {8.9f, 51.3671646f, 0.983309388f}, {9.1f, 48.8074303f, 0.98330605f},
        {10, 37.7762184f, 0.98330605f},    {14, 36.5223045f, 0.98330605f},
        {16, 61.806675f, 0.98330301f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hourut);
        ms = ModelState{};
        ms.year = 2000;
        ms.month = 1;
        ms.day = 1;
        ms.hourut = c.hourut;
        ms.p = 1013.25f;
        ms.tabs = tabs_of(15);
        solar_position(ms);
        EXPECT_EQ(ms.z, c.z);
        EXPECT_EQ(ms.radius, c.radius);
    }
}

// Only z and radius, and beside them the true zenith angle and the azimuth, are written: the
// date and time fields the sun is computed from stay.
TEST_F(Site, SunWritesOnlyZenithRadiusAndAngles) {
    ms.year = 2000;
    ms.month = 1;
    ms.day = 1;
    ms.hourut = 12;
    ms.p = 1013.25f;
    ms.tabs = tabs_of(15);
    const ModelState before = ms;
    solar_position(ms);
    ModelState after = ms;
    after.z = before.z;
    after.radius = before.radius;
    after.zt = before.zt;
    after.azim = before.azim;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof(ModelState)), 0);
}

} // namespace

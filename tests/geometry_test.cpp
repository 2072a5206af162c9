// The sun's geometry and the tilted plane through the library: the published worked case of a
// solar position algorithm, night and typed-zenith records, the plane's statuses and its
// wiring to the model's own values.
#include "clearsky/clearsky.hpp"
#include "derived/plane.h"
#include "pipeline/geometry.h"
#include "pipeline/pipeline.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace clearsky::detail;

namespace {

using clearsky::Plane;
using clearsky::Record;
using clearsky::Result;

using clearsky::Status;
using clearsky::Transposition;

const float nan = std::numeric_limits<float>::quiet_NaN();

// The worked case of the NREL solar position algorithm paper (Reda and Andreas 2004): Golden,
// Colorado, 17 October 2003 at 12:30:30 local standard time (UTC-7), 820 hPa and 11 degC; the
// plane tilted 30 deg towards azimuth 170 deg (10 deg east of south).
clearsky::Run worked_run() {
    clearsky::Run run;
    run.site.latitude = 39.742476f;
    run.site.longitude = -105.1786f;
    run.site.altitude = 1830.14;
    run.site.zone = -7;
    run.sun = clearsky::Sun::date;
    run.water = clearsky::Water::temperature_humidity;
    run.plane = Plane{30, 170};
    return run;
}

Record worked_record() {
    Record r;
    r.year = 2003;
    r.month = 10;
    r.day = 17;
    r.hour = 12.5f + 30.0f / 3600;
    r.t = 11;
    r.rh = 40;
    r.p = 820;
    r.beta = 0.05f;
    return r;
}

TEST(Geometry, WorkedCaseOfThePublishedAlgorithm) {
    const Result r = clearsky::evaluate(worked_run(), worked_record());
    ASSERT_EQ(r.status, Status::ok);
    // The paper's figures: topocentric zenith 50.11162 deg (refraction included), azimuth
    // 194.34024 deg, incidence 25.18700 deg. The model's zenith angle moves in quarter-day steps
    // of its Julian date (up to 0.05 deg); the azimuth is carried over them.
    EXPECT_NEAR(r.z, 50.11162, 0.05);
    EXPECT_NEAR(r.azimuth, 194.34024, 0.01);
    EXPECT_NEAR(r.aoi, 25.18700, 0.05);
    EXPECT_NEAR(r.apparent_elevation, 90 - r.z, 1e-5);
    // Refraction at 40 deg elevation and 820 hPa: about 0.016 deg.
    EXPECT_NEAR(r.zenith - r.z, 0.016, 0.004);
    EXPECT_NEAR(r.radius, 0.9965, 0.0005); // the paper's sun-earth distance 0.996542 AU
    EXPECT_NEAR(r.dni_extra, 1366.1 / (r.radius * r.radius), 0.01);
    EXPECT_NEAR(r.airmass, 1 / std::cos(r.z * 3.14159265358979 / 180), 0.01);
}

// A night record stops at the zenith check: the model leaves the record as it was, and the
// geometry comes from the sun's position alone.
TEST(Geometry, NightGeometryCostsNoModelEvaluation) {
    ModelState ms;
    start_run(ms, true, false, false, 39.742476f, -105.1786f, 1.83014f, -7, ms.und);
    ms.year = 2003;
    ms.month = 10;
    ms.day = 17;
    ms.hour = 22;
    ms.beta = 0.05f;
    ms.w = 1;
    ms.p = 820;
    const ModelState before = ms;
    ASSERT_EQ(run_record(ms), RecordOutcome::sun_below_horizon);
    EXPECT_EQ(ms.am, before.am);
    EXPECT_EQ(ms.tranr1, before.tranr1);
    EXPECT_EQ(ms.DNI, before.DNI);
    const RecordGeometry g = record_geometry_of(ms, true, RecordOutcome::sun_below_horizon);
    EXPECT_GT(g.zenith, 90);
    EXPECT_TRUE(std::isnan(g.airmass));
    EXPECT_NEAR(g.dni_extra, 1366.1 / (g.radius * g.radius), 0.01);
}

TEST(Geometry, NightKeepsTheSunsPlace) {
    Record r = worked_record();
    r.hour = 17.4f; // local, just after sunset: refraction still parts the two zenith angles
    const Result night = clearsky::evaluate(worked_run(), r);
    ASSERT_EQ(night.status, Status::sun_below_horizon);
    EXPECT_GT(night.z, 90);
    EXPECT_GT(night.zenith, 90);
    EXPECT_TRUE(night.azimuth > 0 && night.azimuth < 360);
    EXPECT_NEAR(night.apparent_elevation, 90 - night.z, 1e-5);
    EXPECT_NEAR(night.dni_extra, 1366.1 / (night.radius * night.radius), 0.01);
    EXPECT_TRUE(std::isnan(night.airmass));
    EXPECT_TRUE(std::isnan(night.Glo));
    // The angle of incidence is geometry, from the sun's place as the model holds it (the
    // apparent zenith z, not the true one); the irradiance on the plane is not there.
    const double d = 3.14159265358979323846 / 180, z = night.z * d, t = 30 * d;
    const double cos_aoi =
        std::cos(z) * std::cos(t) + std::sin(z) * std::sin(t) * std::cos((night.azimuth - 170) * d);
    EXPECT_NEAR(night.aoi, std::acos(cos_aoi) / d, 1e-4);
    EXPECT_GT(std::fabs(night.z - night.zenith), 1e-3); // the two zeniths tell apart
    EXPECT_TRUE(std::isnan(night.poa_global));
    EXPECT_TRUE(std::isnan(night.poa_direct));
}

TEST(Geometry, TypedZenithGivesWhatCanBeKnown) {
    clearsky::Run run;
    run.plane = Plane{30, 180};
    Record r;
    r.z = 40;
    r.beta = 0.1f;
    r.w = 1.5f;
    r.p = 1013.25f;
    const Result res = clearsky::evaluate(run, r);
    ASSERT_EQ(res.status, Status::ok);
    EXPECT_TRUE(std::isnan(res.azimuth));
    EXPECT_EQ(res.zenith, 40);
    EXPECT_EQ(res.apparent_elevation, 50);
    EXPECT_EQ(res.radius, 1);
    EXPECT_EQ(res.dni_extra, 1366.1f);
    EXPECT_FALSE(std::isnan(res.airmass));
    EXPECT_TRUE(std::isnan(res.aoi));
    EXPECT_TRUE(std::isnan(res.poa_global));
    EXPECT_FALSE(std::isnan(res.Glo));
}

TEST(Geometry, PlaneOutsideItsRangeHasAStatusAndReasons) {
    struct Case {
        float tilt, azimuth;
        const char *reasons; // empty: valid
    };
    const Case cases[] = {
        {0, 0, ""},
        {180, 360, ""},
        {90, 180, ""},
        {-0.5f, 180, "surface tilt -0.500000 outside 0 to 180"},
        {180.5f, 180, "surface tilt 180.500000 outside 0 to 180"},
        {nan, 180, "surface tilt nan not a number"},
        {30, -1, "surface azimuth -1.000000 outside 0 to 360"},
        {30, 360.5f, "surface azimuth 360.500000 outside 0 to 360"},
        {nan, nan, "surface tilt nan not a number; surface azimuth nan not a number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reasons);
        clearsky::Run run = worked_run();
        run.plane = Plane{c.tilt, c.azimuth};
        const Result r = clearsky::evaluate(run, worked_record());
        if (c.reasons[0] == '\0') {
            EXPECT_EQ(r.status, Status::ok);
            EXPECT_FALSE(std::isnan(r.poa_global));
            continue;
        }
        EXPECT_EQ(r.status, Status::invalid_plane);
        EXPECT_EQ(r.reasons, c.reasons);
        EXPECT_EQ(clearsky::status_text(r), std::string("invalid plane: ") + c.reasons);
        EXPECT_TRUE(std::isnan(r.Glo));
        EXPECT_TRUE(std::isnan(r.azimuth));
    }
}

// The plane's values are the transposition of the model's own values of the record: its
// apparent zenith angle, azimuth, DNI, GHI, DHI, albedo, air mass and extraterrestrial
// irradiance; a record's own plane replaces the run's; azimuths 0 and 360 agree.
TEST(Geometry, PlaneTakesTheModelsOwnValues) {
    const std::pair<Transposition, SkyDiffuse> models[] = {
        {Transposition::isotropic, SkyDiffuse::isotropic},
        {Transposition::haydavies, SkyDiffuse::haydavies},
        {Transposition::perez, SkyDiffuse::perez},
    };
    for (const auto &[t, sky] : models) {
        clearsky::Run run = worked_run();
        run.transposition = t;
        Record rec = worked_record();
        rec.rog = 0.35f;
        rec.plane = Plane{25, 150};
        const Result r = clearsky::evaluate(run, rec);
        ASSERT_EQ(r.status, Status::ok);
        PlaneInput in;
        in.zenith = r.z;
        in.azimuth = r.azimuth;
        in.tilt = 25;
        in.surface_azimuth = 150;
        in.dni = r.DNI;
        in.ghi = r.Glo;
        in.dhi = r.Dif;
        in.dni_extra = r.dni_extra;
        in.airmass = r.airmass;
        in.albedo = 0.35f;
        const PlaneIrradiance p = plane_irradiance(in, sky);
        EXPECT_EQ(r.poa_global, static_cast<float>(p.global));
        EXPECT_EQ(r.poa_direct, static_cast<float>(p.direct));
        EXPECT_EQ(r.poa_sky_diffuse, static_cast<float>(p.sky_diffuse));
        EXPECT_EQ(r.poa_ground_diffuse, static_cast<float>(p.ground_diffuse));
        EXPECT_EQ(r.aoi, static_cast<float>(p.aoi));
        // PAR and illuminance by the same factors: between the beam-only and the whole share.
        EXPECT_GT(r.poa_par, 0);
        EXPECT_NEAR(r.poa_par / r.gpar, r.poa_global / r.Glo, 0.05);
        EXPECT_NEAR(r.poa_illuminance / (r.blum + r.dlum), r.poa_global / r.Glo, 0.05);

        // Tilt 0 is the horizontal: the global irradiance, PAR and illuminance.
        rec.plane = Plane{0, 0};
        const Result flat = clearsky::evaluate(run, rec);
        EXPECT_NEAR(flat.poa_global, flat.Glo, 1e-5 * flat.Glo);
        EXPECT_EQ(flat.poa_ground_diffuse, 0);
        EXPECT_NEAR(flat.poa_par, flat.gpar, 1e-4 * flat.gpar);
        EXPECT_NEAR(flat.poa_illuminance, flat.blum + flat.dlum, 1e-4 * (flat.blum + flat.dlum));
        EXPECT_NEAR(flat.aoi, flat.z, 1e-4);

        rec.plane = Plane{25, 0};
        const Result north = clearsky::evaluate(run, rec);
        rec.plane = Plane{25, 360};
        const Result north360 = clearsky::evaluate(run, rec);
        EXPECT_EQ(north.poa_global, north360.poa_global);
    }
}

// A low sun in turbid air, where the model's diffuse and global values are negative (status
// ok, `negative` set): a horizontal plane carries them as the horizontal does, by each of the
// three sky models, for the irradiance, PAR and illuminance alike.
TEST(Geometry, HorizontalPlaneCarriesNegativeValuesByEveryModel) {
    for (const Transposition t :
         {Transposition::isotropic, Transposition::haydavies, Transposition::perez}) {
        SCOPED_TRACE(static_cast<int>(t));
        clearsky::Run run;
        run.site.latitude = 40;
        run.site.longitude = 0;
        run.site.utc = true;
        run.sun = clearsky::Sun::date;
        run.transposition = t;
        run.plane = Plane{0, 180};
        int negative = 0;
        for (int minute = 0; minute < 60; ++minute) {
            Record rec;
            rec.year = 2024;
            rec.month = 3;
            rec.day = 20;
            rec.hour = 6 + minute / 60.0f;
            rec.beta = 1.1f;
            rec.w = 1.5f;
            const Result r = clearsky::evaluate(run, rec);
            if (r.status != Status::ok || !(r.Dif < 0)) continue;
            ++negative;
            EXPECT_TRUE(r.negative);
            const float glum = r.blum + r.dlum;
            EXPECT_NEAR(r.poa_global, r.Glo, 1e-5 * std::fabs(r.Glo)) << "z " << r.z;
            EXPECT_NEAR(r.poa_sky_diffuse, r.Dif, 1e-5 * std::fabs(r.Dif)) << "z " << r.z;
            EXPECT_NEAR(r.poa_par, r.gpar, 1e-4 * std::fabs(r.gpar) + 1e-6) << "z " << r.z;
            EXPECT_NEAR(r.poa_illuminance, glum, 1e-4 * std::fabs(glum) + 1e-6) << "z " << r.z;
        }
        EXPECT_GT(negative, 5) << "no record with a negative diffuse";
    }
}

} // namespace

namespace {

// The worked case's day: solar noon 11:46:04 and sunrise 06:12:43 local standard time in the
// paper (which takes 34' of refraction whatever the site's pressure: here at sea level).
TEST(SunTimes, WorkedCaseAndPolarDays) {
    clearsky::Site golden;
    golden.latitude = 39.742476f;
    golden.longitude = -105.1786f;
    golden.zone = -7;
    const clearsky::SunTimes t = clearsky::sun_times(golden, 2003, 10, 17);
    EXPECT_EQ(t.daylight, clearsky::Daylight::rise_and_set);
    EXPECT_NEAR(t.noon, 11 + 46 / 60.0 + 4 / 3600.0, 1 / 60.0);
    EXPECT_NEAR(t.sunrise, 6 + 12 / 60.0 + 43 / 3600.0, 1 / 60.0);
    // The paper gives no sunset: 17:18:52 by the precise sun of
    // tests/reference/precise_sun_reference.py.
    EXPECT_NEAR(t.sunset, 17 + 18 / 60.0 + 52 / 3600.0, 1 / 60.0);
    // A high site sees less refraction: its sun rises later and sets earlier.
    clearsky::Site high = golden;
    high.altitude = 3000;
    const clearsky::SunTimes h = clearsky::sun_times(high, 2003, 10, 17);
    EXPECT_GT(h.sunrise, t.sunrise + 0.5 / 60);
    EXPECT_LT(h.sunset, t.sunset - 0.5 / 60);

    clearsky::Site svalbard;
    svalbard.latitude = 78.2f;
    svalbard.longitude = 15.6f;
    svalbard.utc = true;
    const clearsky::SunTimes june = clearsky::sun_times(svalbard, 2024, 6, 21);
    EXPECT_EQ(june.daylight, clearsky::Daylight::polar_day);
    EXPECT_TRUE(std::isnan(june.sunrise) && std::isnan(june.sunset));
    EXPECT_NEAR(june.noon, 12 - 15.6 / 15, 0.1); // the transit is there all the same
    const clearsky::SunTimes dec = clearsky::sun_times(svalbard, 2024, 12, 21);
    EXPECT_EQ(dec.daylight, clearsky::Daylight::polar_night);
    EXPECT_TRUE(std::isnan(dec.sunrise) && std::isnan(dec.sunset));
}

// A longitude west of -180 is the meridian 360 deg east of it: the same day's times.
TEST(SunTimes, LongitudesWestOf180AreTheMeridiansEastOfThem) {
    clearsky::Site east, west;
    east.latitude = west.latitude = 30;
    east.zone = west.zone = 4;
    east.longitude = 60;
    west.longitude = -300;
    const clearsky::SunTimes e = clearsky::sun_times(east, 2024, 3, 20);
    const clearsky::SunTimes w = clearsky::sun_times(west, 2024, 3, 20);
    EXPECT_NEAR(e.noon, 12 + 4 - 60 / 15.0, 0.25); // within the equation of time
    EXPECT_NEAR(w.noon, e.noon, 1e-6);
    EXPECT_NEAR(w.sunrise, e.sunrise, 1e-6);
    EXPECT_NEAR(w.sunset, e.sunset, 1e-6);
}

} // namespace

// The irradiance on a tilted plane: the 282 reference cases of the three sky
// models, in double and through single-precision inputs, and the identities that hold for
// any sky.
#include "derived/plane.h"
#include "pipeline/geometry.h"
#include "record/model_state.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace clearsky::detail;

namespace {

struct Case {
    std::map<std::string, double> v;
    double operator[](const std::string &k) const { return v.at(k); }
};

std::vector<Case> reference_cases() {
    std::ifstream in(std::string(CLEARSKY_TEST_DATA_DIR) + "/transposition.csv");
    std::vector<Case> cases;
    std::string line;
    std::vector<std::string> names;
    if (!std::getline(in, line)) return cases;
    std::stringstream header(line);
    for (std::string cell; std::getline(header, cell, ',');)
        names.push_back(cell);
    while (std::getline(in, line)) {
        std::stringstream row(line);
        Case c;
        std::size_t k = 0;
        for (std::string cell; std::getline(row, cell, ',') && k < names.size(); ++k)
            c.v[names[k]] = std::stod(cell);
        cases.push_back(c);
    }
    return cases;
}

PlaneInput input_of(const Case &c) {
    PlaneInput in;
    in.zenith = c["solar_zenith"];
    in.azimuth = c["solar_azimuth"];
    in.tilt = c["surface_tilt"];
    in.surface_azimuth = c["surface_azimuth"];
    in.dni = c["dni"];
    in.ghi = c["ghi"];
    in.dhi = c["dhi"];
    in.dni_extra = c["dni_extra"];
    in.airmass = c["airmass"];
    in.albedo = c["albedo"];
    return in;
}

// Each input rounded to float, as the library holds it.
PlaneInput as_float(PlaneInput in) {
    for (double *v : {&in.zenith, &in.azimuth, &in.tilt, &in.surface_azimuth, &in.dni, &in.ghi,
                      &in.dhi, &in.dni_extra, &in.airmass, &in.albedo})
        *v = static_cast<float>(*v);
    return in;
}

const std::pair<const char *, SkyDiffuse> models[] = {
    {"isotropic", SkyDiffuse::isotropic},
    {"haydavies", SkyDiffuse::haydavies},
    {"perez", SkyDiffuse::perez},
};

// The PAR and illuminance on the plane of case `c` with the sky model `model`, as a record's
// plane carries them (its horizontal PAR and illuminance from the table's columns, the inputs
// in float as the record holds them).
RecordPlane light_on_plane(const Case &c, const PlaneInput &in, SkyDiffuse model) {
    ModelState m;
    m.z = f32(in.zenith);
    m.DNI = f32(in.dni);
    m.Glo = f32(in.ghi);
    m.Dif = f32(in.dhi);
    m.en0 = f32(in.dni_extra);
    m.am = f32(in.airmass);
    m.rog = f32(in.albedo);
    m.bpar = f32(c["bpar"]);
    m.dpar = f32(c["dpar"]);
    m.gpar = f32(c["gpar"]);
    m.blum = f32(c["blum"]);
    m.dlum = f32(c["dlum"]);
    RecordGeometry g{};
    g.azimuth = f32(in.azimuth);
    return record_plane_of(m, g, RecordOutcome::ok, f32(in.tilt), f32(in.surface_azimuth), model);
}

// The largest difference from the table, relative to the value (absolute below 1 W/m2 or 1
// degree), over every case, model and output; `round` stores the inputs and outputs in float.
// The PAR and illuminance on the plane (columns of tests/reference/plane_reference.py) go
// through the record's plane, whose inputs are floats, in both.
double worst_difference(bool round) {
    const std::vector<Case> cases = reference_cases();
    EXPECT_EQ(cases.size(), 282u);
    double worst = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const PlaneInput in = round ? as_float(input_of(c)) : input_of(c);
        for (const auto &[name, model] : models) {
            const PlaneIrradiance p = plane_irradiance(in, model);
            const RecordPlane light = light_on_plane(c, in, model);
            const std::string m(name);
            const std::pair<std::string, double> outputs[] = {
                {"aoi", p.aoi},
                {m + "_poa_global", p.global},
                {m + "_poa_direct", p.direct},
                {m + "_poa_sky_diffuse", p.sky_diffuse},
                {m + "_poa_ground_diffuse", p.ground_diffuse},
                {m + "_poa_par", light.poa_par},
                {m + "_poa_illuminance", light.poa_illuminance},
            };
            for (const auto &[column, value] : outputs) {
                const double got = round ? static_cast<float>(value) : value;
                const double want = c[column];
                const double d = std::fabs(got - want) / std::max(std::fabs(want), 1.0);
                const bool of_floats = round || column.find("poa_par") != std::string::npos ||
                                       column.find("poa_illuminance") != std::string::npos;
                EXPECT_LT(d, of_floats ? 1e-4 : 1e-6) << "case " << i + 2 << " " << column;
                worst = std::max(worst, d);
            }
        }
    }
    return worst;
}

TEST(PlaneReference, EveryCaseOfTheThreeModelsInDouble) {
    const double worst = worst_difference(false);
    std::printf("worst relative difference, double inputs: %.3g\n", worst);
}

TEST(PlaneReference, EveryCaseOfTheThreeModelsInSinglePrecision) {
    const double worst = worst_difference(true);
    std::printf("worst relative difference, float inputs and outputs: %.3g\n", worst);
}

// A clear sky at the given sun with horizontal irradiance that adds up: ghi = dni cos z + dhi.
PlaneInput sky(double zenith, double azimuth, double tilt, double surface_azimuth) {
    PlaneInput in;
    in.zenith = zenith;
    in.azimuth = azimuth;
    in.tilt = tilt;
    in.surface_azimuth = surface_azimuth;
    in.dni = 820;
    in.dhi = 95;
    in.ghi = in.dni * std::cos(zenith * 3.14159265358979323846 / 180) + in.dhi;
    in.dni_extra = 1360;
    in.airmass = 1 / std::cos(std::min(zenith, 85.0) * 3.14159265358979323846 / 180);
    in.albedo = 0.25;
    return in;
}

// The same sky without diffuse light.
PlaneInput no_diffuse(PlaneInput in) {
    in.ghi -= in.dhi;
    in.dhi = 0;
    return in;
}

struct Identity {
    const char *what;
    PlaneInput in;
    double aoi;    // expected angle of incidence [deg], NaN: not checked
    double direct; // expected beam on the plane [W/m2], NaN: not checked
    bool horizontal;
};

// A low sun in turbid air, where the model's diffuse (and global) horizontal is negative.
PlaneInput negative_sky(double zenith, double tilt) {
    PlaneInput in = sky(zenith, 95, tilt, 270);
    in.dni = 0.4;
    in.dhi = -112.5;
    in.ghi = in.dni * std::cos(zenith * 3.14159265358979323846 / 180) + in.dhi;
    return in;
}

TEST(PlaneIdentities, HoldForEveryModel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Identity identities[] = {
        {"tilt 0: the plane is the horizontal", sky(37, 140, 0, 180), 37, nan, true},
        {"tilt 0, sun low", sky(84, 250, 0, 33), 84, nan, true},
        // Negative values pass onto the plane as they stand on the horizontal, by every model
        // and at every zenith angle (Perez's cos 85 deg bound included).
        {"tilt 0, negative diffuse", negative_sky(86, 0), 86, nan, true},
        {"tilt 0, negative diffuse, sun at 80 deg", negative_sky(80, 0), 80, nan, true},
        {"tilt 0, negative diffuse, sun at 89.5 deg", negative_sky(89.5, 0), 89.5, nan, true},
        {"tilt 40, negative diffuse", negative_sky(86, 40), nan, nan, false},
        {"sun behind the plane", sky(60, 90, 45, 270), 105, 0, false},
        {"vertical plane facing the sun at the horizon", sky(90, 180, 90, 180), 0, 820, false},
        {"surface azimuth 0 and 360 agree (360 case)", sky(50, 20, 30, 360), nan, nan, false},
        {"tilt 180: facing the ground", sky(30, 180, 180, 180), 150, 0, false},
        {"sun at the zenith on a tilted plane", sky(0, 0, 40, 123), 40, nan, false},
        {"no diffuse light: the diffuse factor is the isotropic view",
         no_diffuse(sky(40, 150, 35, 180)), nan, nan, false},
    };
    for (const Identity &id : identities) {
        for (const auto &[name, model] : models) {
            SCOPED_TRACE(std::string(id.what) + ", " + name);
            const PlaneIrradiance p = plane_irradiance(id.in, model);
            if (!std::isnan(id.aoi)) {
                EXPECT_NEAR(p.aoi, id.aoi, 1e-9);
            }
            if (!std::isnan(id.direct)) {
                EXPECT_NEAR(p.direct, id.direct, 1e-9);
            }
            if (id.horizontal) {
                EXPECT_NEAR(p.global, id.in.ghi, 1e-9 * std::fabs(id.in.ghi));
                EXPECT_EQ(p.ground_diffuse, 0);
                EXPECT_NEAR(p.sky_diffuse, id.in.dhi, 1e-9);
            }
            EXPECT_NEAR(p.global, p.direct + p.sky_diffuse + p.ground_diffuse, 1e-9);
            if (id.in.dhi >= 0) {
                EXPECT_GE(p.sky_diffuse, 0);
            } else {
                // The negative diffuse takes the share of a uniform sky: never a positive one.
                EXPECT_NEAR(p.sky_diffuse,
                            id.in.dhi * (1 + std::cos(id.in.tilt * 3.14159265358979323846 / 180)) /
                                2,
                            1e-9);
                EXPECT_NEAR(p.diffuse_factor * id.in.dhi, p.sky_diffuse, 1e-9);
            }
            if (id.in.dhi <= 0) {
                // Without diffuse light the factor is the uniform sky's view of the plane.
                EXPECT_NEAR(p.diffuse_factor,
                            (1 + std::cos(id.in.tilt * 3.14159265358979323846 / 180)) / 2, 1e-15);
            }
            // The factors carry the horizontal values onto the plane (above the horizon, where
            // the beam has a horizontal part).
            const double beam_horizontal = id.in.ghi - id.in.dhi;
            if (id.in.zenith < 89) {
                EXPECT_NEAR(beam_horizontal * p.beam_factor + id.in.dhi * p.diffuse_factor +
                                id.in.ghi * p.ground_factor,
                            p.global, 1e-6);
            }
        }
    }
    // Azimuths a whole turn apart give the same plane.
    for (const auto &[name, model] : models) {
        const PlaneIrradiance a = plane_irradiance(sky(50, 20, 30, 0), model);
        const PlaneIrradiance b = plane_irradiance(sky(50, 20, 30, 360), model);
        EXPECT_NEAR(a.global, b.global, 1e-9) << name;
        EXPECT_NEAR(a.aoi, b.aoi, 1e-9) << name;
    }
}

// The sky clearness at the edges of Perez's bins. With the sun at the zenith and a diffuse of 1
// W/m2 the clearness is 1 + dni, and the sky diffuse depends on the beam only through the bin
// that its clearness picks: the sky at an edge is the sky just above it, another than the one
// just below, and a clearness that is not a number takes the first bin, as a clear 1 does.
TEST(PerezBins, AnEdgeBelongsToTheBinAboveIt) {
    const double edges[] = {1.065, 1.23, 1.5, 1.95, 2.8, 4.5, 6.2};
    auto sky_at = [](double dni) {
        PlaneInput in = sky(0, 180, 35, 180);
        in.dhi = 1;
        in.dni = dni;
        return plane_irradiance(in, SkyDiffuse::perez).sky_diffuse;
    };
    for (double edge : edges) {
        SCOPED_TRACE(edge);
        const double at = edge - 1;
        const double above = std::nextafter(edge, 10.0) - 1;
        const double below = std::nextafter(edge, 0.0) - 1;
        ASSERT_EQ(1 + at, edge);
        ASSERT_GT(1 + above, edge);
        ASSERT_LT(1 + below, edge);
        EXPECT_EQ(sky_at(at), sky_at(above));
        EXPECT_NE(sky_at(at), sky_at(below));
    }
    EXPECT_EQ(sky_at(std::numeric_limits<double>::quiet_NaN()), sky_at(0));
    EXPECT_NE(sky_at(0), sky_at(edges[0] - 1));
}

// A record's angle of incidence is the same number whether the record was modelled (the
// plane's whole step) or not (the angle alone, at night): the two paths agree to the bit, a
// plane facing straight down included.
TEST(PlaneAngle, TheSameWithAndWithoutTheModel) {
    struct Sun {
        float zenith, azimuth, tilt, surface_azimuth;
    };
    const Sun suns[] = {
        {37.25f, 140.5f, 30, 180},
        {95.5f, 300.25f, 30, 180},
        {120, 10, 90, 270},
        {150.75f, 0.5f, 180, 33},
        {64.125f, 180, 0, 180},
        {0, 0, 40, 123},
        {179.5f, 359.75f, 179.5f, 0},
        {89.9f, 95, 45, 360},
        // facing straight down, at a zenith angle where the arccosine of the cosine gives
        // another float than 180 - zenith
        {54.575069427490234f, 10, 180, 33},
    };
    for (const Sun &s : suns) {
        SCOPED_TRACE(s.zenith);
        ModelState m;
        m.z = s.zenith;
        RecordGeometry g{};
        g.azimuth = s.azimuth;
        const RecordPlane night = record_plane_of(m, g, RecordOutcome::sun_below_horizon, s.tilt,
                                                  s.surface_azimuth, SkyDiffuse::perez);
        const RecordPlane day =
            record_plane_of(m, g, RecordOutcome::ok, s.tilt, s.surface_azimuth, SkyDiffuse::perez);
        EXPECT_EQ(night.aoi, day.aoi);
        EXPECT_TRUE(std::isnan(night.poa_global));
        const double c = cos_incidence(s.zenith, s.azimuth, s.tilt, s.surface_azimuth);
        EXPECT_EQ(night.aoi, f32(incidence_angle(c, s.zenith, s.tilt)));
    }
}

} // namespace

// The sun's geometry and the tilted plane in the table program: the columns appear only when
// asked for, a plane from the options or from each row's cells, and every value the digits of
// the library's value for the same record, night rows and invalid planes included.
#include "batch_support.h"
#include "clearsky/clearsky.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace clearsky::detail;

namespace {

const std::string kTimes = "time,beta,w,rog\n"
                           "2024-06-21T05:00Z,0.1,1.5,0.2\n"
                           "2024-06-21T11:30Z,0.05,0.8,0.3\n"
                           "2024-12-21T15:00Z,0.2,2.5,0.6\n"
                           "2024-12-21T23:00Z,0.1,1.5,0.2\n"; // night

std::string digits(float v) {
    if (std::isnan(v)) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

clearsky::Run run_at_40n() {
    clearsky::Run run;
    run.site.latitude = 40;
    run.site.longitude = -3;
    run.site.utc = true;
    run.sun = clearsky::Sun::date;
    return run;
}

clearsky::Record record_of(const CsvRow &row) {
    clearsky::Record r;
    int y, mo, d, h, mi;
    std::sscanf(row[0].c_str(), "%d-%d-%dT%d:%d", &y, &mo, &d, &h, &mi);
    r.year = static_cast<float>(y);
    r.month = static_cast<float>(mo);
    r.day = static_cast<float>(d);
    r.hour = static_cast<float>((h * 3600.0 + mi * 60.0) / 3600.0);
    r.beta = std::stof(row[1]);
    r.w = std::stof(row[2]);
    r.rog = std::stof(row[3]);
    r.p = 0;
    return r;
}

// Every geometry and plane cell has the library's digits, for each sky model; the ten model
// columns are those of the run without the options.
TEST(BatchPlane, ColumnsHaveTheLibrarysDigits) {
    const std::pair<const char *, clearsky::Transposition> models[] = {
        {"isotropic", clearsky::Transposition::isotropic},
        {"haydavies", clearsky::Transposition::haydavies},
        {"perez", clearsky::Transposition::perez},
    };
    const ProgramRun plain = run_batch({"--latitude", "40", "--longitude", "-3", "--utc"}, kTimes);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<CsvRow> base = parse_csv(plain.out);
    for (const auto &[name, model] : models) {
        SCOPED_TRACE(name);
        const ProgramRun r =
            run_batch({"--latitude", "40", "--longitude", "-3", "--utc", "--geometry", "--tilt",
                       "35", "--surface-azimuth", "160", "--transposition", name},
                      kTimes);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<CsvRow> rows = parse_csv(r.out);
        ASSERT_EQ(rows.size(), 5u);
        clearsky::Run run = run_at_40n();
        run.plane = clearsky::Plane{35, 160};
        run.transposition = model;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i][0]);
            const clearsky::Result lib = clearsky::evaluate(run, record_of(rows[i]));
            EXPECT_EQ(rows[i].back(), clearsky::status_text(lib));
            // The input and model cells are those of the plain run; at night the geometry
            // run shows z, the plain one leaves it empty.
            for (std::size_t c = 0; c < base[0].size() - 1; ++c) {
                if (base[0][c] == "z" && lib.status != clearsky::Status::ok) {
                    EXPECT_EQ(rows[i][c], digits(lib.z));
                    continue;
                }
                EXPECT_EQ(rows[i][c], base[i][c]) << base[0][c];
            }
            const std::pair<const clearsky::ResultQuantity *, std::size_t> tables[] = {
                {clearsky::geometry_quantities(), clearsky::geometry_count},
                {clearsky::plane_quantities(), clearsky::plane_count},
            };
            for (const auto &[table, count] : tables) {
                for (std::size_t k = 0; k < count; ++k) {
                    const int col = column_of(rows[0], table[k].name);
                    ASSERT_GE(col, 0) << table[k].name;
                    EXPECT_EQ(rows[i][static_cast<std::size_t>(col)], digits(lib.*table[k].member))
                        << table[k].name;
                }
            }
        }
        // The night row has its sun's place but no irradiance.
        EXPECT_EQ(rows[4].back(), "sun below horizon");
        EXPECT_NE(rows[4][static_cast<std::size_t>(column_of(rows[0], "azimuth"))], "");
        EXPECT_EQ(rows[4][static_cast<std::size_t>(column_of(rows[0], "poa_global"))], "");
    }
}

// A plane per row from tilt and surface_azimuth cells; a row whose plane is out of range or
// not a number says so and has no values.
TEST(BatchPlane, PlanePerRowAndItsFaults) {
    const std::string table = "time,beta,w,tilt,surface_azimuth\n"
                              "2024-06-21T11:30Z,0.1,1.5,0,0\n"
                              "2024-06-21T11:30Z,0.1,1.5,90,180\n"
                              "2024-06-21T11:30Z,0.1,1.5,-1,180\n"
                              "2024-06-21T11:30Z,0.1,1.5,30,north\n";
    const ProgramRun r = run_batch(
        {"--latitude", "40", "--longitude", "-3", "--utc", "--transposition", "perez"}, table);
    ASSERT_EQ(r.status, 1) << r.err; // a cell that is not a number
    const std::vector<CsvRow> rows = parse_csv(r.out);
    ASSERT_EQ(rows.size(), 5u);
    const std::size_t glo = static_cast<std::size_t>(column_of(rows[0], "Glo"));
    const std::size_t poa = static_cast<std::size_t>(column_of(rows[0], "poa_global"));
    EXPECT_EQ(column_of(rows[0], "azimuth"), -1);                        // geometry not asked for
    EXPECT_NEAR(std::stod(rows[1][poa]), std::stod(rows[1][glo]), 0.01); // horizontal
    EXPECT_LT(std::stod(rows[2][poa]), std::stod(rows[1][poa]));         // vertical, south
    EXPECT_EQ(rows[3].back(), "invalid plane: surface tilt -1.000000 outside 0 to 180");
    EXPECT_EQ(rows[3][poa], "");
    EXPECT_EQ(rows[4].back(), "invalid: surface_azimuth");
    EXPECT_NE(r.err.find("surface_azimuth: \"north\" is not a number"), std::string::npos);
}

} // namespace

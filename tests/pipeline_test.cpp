// The one evaluation of a record: the library and the table program give one answer for
// records with several faults at once; the typical atmosphere's inputs give the bits of the
// same values given explicitly; outputs not asked for change no other output.
#include "batch_support.h"
#include "clearsky/clearsky.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using clearsky::Input;
using clearsky::Status;

namespace {

std::uint32_t bit(Input i) {
    return 1u << static_cast<unsigned>(i);
}

bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every float member of two results holds the same bits.
void expect_same_values(const clearsky::Result &a, const clearsky::Result &b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_TRUE(same_bits(a.z, b.z));
    const std::pair<const clearsky::ResultQuantity *, std::size_t> tables[] = {
        {clearsky::result_quantities(), clearsky::result_count},
        {clearsky::geometry_quantities(), clearsky::geometry_count},
        {clearsky::plane_quantities(), clearsky::plane_count},
    };
    for (const auto &[table, count] : tables)
        for (std::size_t k = 0; k < count; ++k)
            EXPECT_TRUE(same_bits(a.*table[k].member, b.*table[k].member)) << table[k].name;
}

// Records with two faults: the plane check comes first, then the optical depth, then the
// record test, in the library and in the table program alike.
TEST(PipelineOrder, TwoFaultRecordsHaveOneStatusInEveryClient) {
    struct Case {
        const char *row; // z,aod550,w,p,tilt,surface_azimuth
        const char *status;
    };
    const Case cases[] = {
        {"30,-1,1.5,1013.25,200,180", "invalid plane: surface tilt 200.000000 outside 0 to 180"},
        {"30,nan,1.5,1013.25,30,nan", "invalid plane: surface azimuth nan not a number"},
        {"30,-1,-2,1013.25,30,180", "rejected: aod550 -1.000000 below 0"},
        {"30,0.1,-2,1013.25,-5,180", "invalid plane: surface tilt -5.000000 outside 0 to 180"},
        {"30,0.1,-2,1013.25,30,180",
         "rejected: w -2.000000 typed below 0; w -2.000000 outside 0 to 10"},
    };
    std::string table = "z,aod550,w,p,tilt,surface_azimuth\n";
    for (const Case &c : cases)
        table += std::string(c.row) + "\n";
    const ProgramRun batch = run_batch({}, table);
    const std::vector<CsvRow> rows = parse_csv(batch.out);
    ASSERT_EQ(rows.size(), std::size(cases) + 1) << batch.err;
    clearsky::Run run;
    run.turbidity = clearsky::Turbidity::aod550;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].row);
        float v[6];
        const CsvRow &row = rows[i + 1];
        for (int k = 0; k < 6; ++k)
            v[k] = std::stof(row[static_cast<std::size_t>(k)]);
        clearsky::Record r;
        r.z = v[0], r.aod = v[1], r.w = v[2], r.p = v[3];
        r.plane = clearsky::Plane{v[4], v[5]};
        const clearsky::Result lib = clearsky::evaluate(run, r);
        EXPECT_EQ(row.back(), cases[i].status);
        EXPECT_EQ(clearsky::status_text(lib), cases[i].status);
    }
}

// A clock offset beyond 12 h east (+13:00, as in Tonga) is a clock, in both clients.
TEST(PipelineOrder, OffsetsBeyondTwelveHoursAreClocks) {
    const ProgramRun batch = run_batch({"--latitude", "-21", "--longitude", "-175"},
                                       "time,beta,w\n2024-06-21T12:00+13:00,0.1,1.5\n");
    const std::vector<CsvRow> rows = parse_csv(batch.out);
    ASSERT_EQ(rows.size(), 2u) << batch.err;
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.latitude = -21;
    run.site.longitude = -175;
    clearsky::Record r;
    r.year = 2024, r.month = 6, r.day = 21, r.hour = 12, r.beta = 0.1f, r.w = 1.5f;
    r.offset = 13;
    const clearsky::Result lib = clearsky::evaluate(run, r);
    ASSERT_EQ(lib.status, Status::ok);
    EXPECT_TRUE(lib.replaced.empty());
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(lib.Glo));
    EXPECT_EQ(rows[1][static_cast<std::size_t>(column_of(rows[0], "Glo"))], text);
}

clearsky::Run typical_run() {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site.latitude = 39.74f;
    run.site.longitude = -105.18f;
    run.site.altitude = 1829;
    run.site.zone = -7;
    run.plane = clearsky::Plane{30, 180};
    run.transposition = clearsky::Transposition::perez;
    return run;
}

clearsky::Record typical_record() {
    clearsky::Record r;
    r.year = 2024, r.month = 7, r.day = 3, r.hour = 11.5f;
    r.uo = 0.25f, r.beta = 0.07f, r.alfa1 = 1.1f, r.alfa2 = 0.9f, r.w = 2.2f, r.p = 790;
    r.rog = 0.3f;
    return r;
}

// Each input taken from the typical atmosphere, alone and all at once, gives the bits of the
// same run with that value given; the result names what it took and with what value.
TEST(PipelineTypical, TypicalInputsEqualTheSameValuesGiven) {
    const clearsky::Atmosphere a = clearsky::typical_atmosphere(typical_run().site, 2024, 7, 3);
    ASSERT_FALSE(std::isnan(a.ozone) || std::isnan(a.aod550) || std::isnan(a.pressure));
    const std::uint32_t all = bit(Input::uo) | bit(Input::beta) | bit(Input::alfa1) |
                              bit(Input::alfa2) | bit(Input::w) | bit(Input::p) | bit(Input::rog);
    for (std::uint32_t bits :
         {bit(Input::uo), bit(Input::beta), bit(Input::alfa1), bit(Input::alfa2), bit(Input::w),
          bit(Input::p), bit(Input::rog), bit(Input::beta) | bit(Input::alfa2), all}) {
        SCOPED_TRACE(bits);
        clearsky::Run run = typical_run();
        run.typical.bits = bits;
        const clearsky::Result got = clearsky::evaluate(run, typical_record());
        ASSERT_EQ(got.status, Status::ok);
        EXPECT_EQ(got.typical.bits, bits);

        clearsky::Run given = typical_run();
        clearsky::Record r = typical_record();
        const auto taken = [bits](Input i) { return (bits & bit(i)) != 0; };
        if (taken(Input::uo)) r.uo = static_cast<float>(a.ozone);
        if (taken(Input::alfa1)) r.alfa1 = static_cast<float>(a.angstrom_exponent);
        if (taken(Input::alfa2)) r.alfa2 = static_cast<float>(a.angstrom_exponent);
        if (taken(Input::w)) r.w = static_cast<float>(a.precipitable_water);
        if (taken(Input::p)) r.p = static_cast<float>(a.pressure);
        if (taken(Input::rog)) r.rog = static_cast<float>(a.albedo);
        if (taken(Input::beta)) {
            given.turbidity = clearsky::Turbidity::aod550;
            r.aod = static_cast<float>(a.aod550);
        }
        expect_same_values(got, clearsky::evaluate(given, r));
        EXPECT_EQ(std::isnan(got.typical_values.ozone), !taken(Input::uo));
        EXPECT_EQ(std::isnan(got.typical_values.aod550), !taken(Input::beta));
        EXPECT_EQ(std::isnan(got.typical_values.pressure), !taken(Input::p));
        if (taken(Input::p)) {
            EXPECT_EQ(got.typical_values.pressure, a.pressure);
        }
    }
}

// The typical atmosphere reads the record's date when the sun comes from a zenith angle too;
// with the water from temperature and humidity, the water stays derived.
TEST(PipelineTypical, DateOfAZenithRunAndDerivedWater) {
    clearsky::Run run;
    run.site = typical_run().site;
    run.water = clearsky::Water::temperature_humidity;
    run.typical.bits = bit(Input::uo) | bit(Input::w);
    clearsky::Record r = typical_record();
    r.z = 40, r.t = 25, r.rh = 40;
    const clearsky::Result got = clearsky::evaluate(run, r);
    ASSERT_EQ(got.status, Status::ok);
    EXPECT_EQ(got.typical.bits, bit(Input::uo));
    EXPECT_TRUE(std::isnan(got.typical_values.precipitable_water));
    EXPECT_EQ(got.typical_values.ozone, clearsky::typical_atmosphere(run.site, 2024, 7, 3).ozone);
    r.month = 1;
    EXPECT_EQ(clearsky::evaluate(run, r).typical_values.ozone,
              clearsky::typical_atmosphere(run.site, 2024, 1, 3).ozone);
}

// clearsky-batch --typical fills what the table lacks, as the library's typical run does, and
// --typical-columns shows the values taken.
TEST(PipelineTypical, BatchTypicalIsTheLibrarys) {
    const std::vector<std::string> options = {
        "--latitude", "39.74",  "--longitude", "-105.18",   "--altitude",
        "1829",       "--zone", "-7",          "--typical", "--typical-columns"};
    const ProgramRun batch = run_batch(options, "time,w\n2024-07-03T11:30,2.2\n");
    ASSERT_EQ(batch.status, 0) << batch.err;
    const std::vector<CsvRow> rows = parse_csv(batch.out);
    ASSERT_EQ(rows.size(), 2u);
    clearsky::Run run = typical_run();
    run.plane.reset();
    run.typical.bits = bit(Input::uo) | bit(Input::beta) | bit(Input::alfa1) | bit(Input::alfa2) |
                       bit(Input::p) | bit(Input::rog);
    const clearsky::Result lib = clearsky::evaluate(run, typical_record());
    ASSERT_EQ(lib.status, Status::ok);
    const auto cell = [&](const char *name) {
        const int c = column_of(rows[0], name);
        return c < 0 ? std::string("(none)") : rows[1][static_cast<std::size_t>(c)];
    };
    const auto digits = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", v);
        return std::string(text);
    };
    EXPECT_EQ(cell("Glo"), digits(lib.Glo));
    EXPECT_EQ(cell("DNI"), digits(lib.DNI));
    EXPECT_EQ(cell("typical_uo"), digits(lib.typical_values.ozone));
    EXPECT_EQ(cell("typical_aod550"), digits(lib.typical_values.aod550));
    EXPECT_EQ(cell("typical_p"), digits(lib.typical_values.pressure));
    EXPECT_EQ(cell("typical_w"), "(none)"); // the table gives w

    // Date columns give the same date, and so the same row, as the time column.
    const ProgramRun dates = run_batch(options, "year,month,day,hour,w\n2024,7,3,11.5,2.2\n");
    ASSERT_EQ(dates.status, 0) << dates.err;
    const std::vector<CsvRow> date_rows = parse_csv(dates.out);
    ASSERT_EQ(date_rows.size(), 2u);
    for (const char *name : {"Glo", "DNI", "typical_uo", "typical_aod550", "typical_p"}) {
        const int c = column_of(date_rows[0], name);
        ASSERT_GE(c, 0) << name;
        EXPECT_EQ(date_rows[1][static_cast<std::size_t>(c)], cell(name)) << name;
    }

    const ProgramRun no_time = run_batch({"--typical"}, "z,w\n30,1.5\n");
    EXPECT_EQ(no_time.status, 2);
    EXPECT_NE(no_time.err.find("--typical needs a date"), std::string::npos);
}

// An output not asked for is NaN and every other value keeps its bits: the geometry, the
// broadband aerosol optical depth, the illuminance and PAR (on the plane too).
TEST(PipelineOutputs, OutputsNotAskedChangeNoOtherValue) {
    struct Case {
        const char *what;
        clearsky::Outputs outputs;
        std::vector<float clearsky::Result::*> skipped;
    };
    using R = clearsky::Result;
    const Case cases[] = {
        {"geometry",
         {false, true, true},
         {&R::azimuth, &R::zenith, &R::apparent_elevation, &R::dni_extra, &R::airmass, &R::radius}},
        {"aod", {true, false, true}, {&R::taua}},
        {"illuminance and PAR",
         {true, true, false},
         {&R::blum, &R::dlum, &R::bpar, &R::dpar, &R::gpar, &R::poa_par, &R::poa_illuminance}},
    };
    clearsky::Run run = typical_run();
    const clearsky::Result full = clearsky::evaluate(run, typical_record());
    ASSERT_EQ(full.status, Status::ok);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        run.outputs = c.outputs;
        clearsky::Result lean = clearsky::evaluate(run, typical_record());
        ASSERT_EQ(lean.status, Status::ok);
        for (float R::*m : c.skipped) {
            EXPECT_TRUE(std::isnan(lean.*m));
            lean.*m = full.*m;
        }
        expect_same_values(lean, full);
    }
}

// The altitude in metres is the model's km, f32(m / 1000): clearsky-batch --altitude and the
// library's Site::altitude agree with --elevation in km where the two name one float.
TEST(PipelineUnits, AltitudeInMetresIsTheModelsKilometres) {
    const std::string table = "z,beta,w\n30,0.1,1.5\n";
    const ProgramRun m = run_batch({"--altitude", "1829.5", "--geometry"}, table);
    const ProgramRun km = run_batch({"--elevation", "1.8295", "--geometry"}, table);
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(m.out, km.out);
    EXPECT_EQ(run_batch({"--altitude", "1", "--elevation", "1"}, table).status, 2);
}

} // namespace

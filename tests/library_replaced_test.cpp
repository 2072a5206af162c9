// The library tells which inputs a rule replaced: each rule of the console that puts a default
// or a limit in place of a value sets that input's bit, and the record is evaluated as if the
// replacement had been given. A negative irradiance is flagged on its record.
#include "clearsky/clearsky.hpp"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using clearsky::Input;
using clearsky::Status;

// The names of the inputs in a set, separated by blanks.
std::string names(clearsky::Inputs set) {
    std::string out;
    for (std::size_t k = 0; k < clearsky::input_count; ++k) {
        if (!set.has(static_cast<Input>(k))) continue;
        if (!out.empty()) out += ' ';
        out += clearsky::input_names()[k];
    }
    return out;
}

// The same bits in every value of two results.
void expect_same_values(const clearsky::Result &a, const clearsky::Result &b) {
    ASSERT_EQ(a.status, b.status);
    for (std::size_t v = 0; v < clearsky::result_count; ++v) {
        const auto m = clearsky::result_quantities()[v].member;
        std::uint32_t x, y;
        std::memcpy(&x, &(a.*m), sizeof x);
        std::memcpy(&y, &(b.*m), sizeof y);
        EXPECT_EQ(x, y) << clearsky::result_quantities()[v].name;
    }
}

const float nan = std::nanf("");

// A record of the date run that every case starts from: the sun at about 30 degrees.
clearsky::Record day_record() {
    clearsky::Record r;
    r.year = 2008;
    r.month = 6;
    r.day = 21;
    r.hour = 9;
    r.beta = 0.1f;
    r.w = 1.5f;
    r.p = 1000;
    return r;
}

clearsky::Run day_run() {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site = {37, -2.5f, 0.5f, 0, true};
    return run;
}

TEST(LibraryReplaced, NameTableFollowsTheInputs) {
    const char *const expected[] = {"z",         "year",  "month", "day",  "hour",     "uo",
                                    "beta",      "alfa1", "alfa2", "pi01", "pi02",     "t",
                                    "rh",        "w",     "p",     "rog",  "latitude", "longitude",
                                    "elevation", "zone",  "no2"};
    static_assert(sizeof expected / sizeof *expected == clearsky::input_count, "every input");
    for (std::size_t k = 0; k < clearsky::input_count; ++k)
        EXPECT_STREQ(clearsky::input_names()[k], expected[k]);
}

// Each record rule: the value out of range gives the results of its replacement given as it
// is, and names the field; the replacement itself, and a value on a bound, name nothing.
TEST(LibraryReplaced, EveryRecordRuleNamesItsField) {
    struct Case {
        float clearsky::Record::*field;
        float bad;
        float replacement; // for p: 0, the estimate from the site
        const char *name;
    };
    using R = clearsky::Record;
    const Case cases[] = {
        {&R::uo, 0.65f, 0.3f, "uo"},
        {&R::uo, -0.01f, 0.3f, "uo"},
        {&R::uo, nan, 0.3f, "uo"},
        {&R::uo, 0.6f, 0.3f, "uo"}, // 0.60000002 > 0.6
        {&R::uo, 330, 0.3f, "uo"},
        {&R::beta, 1.5f, 1.1f, "beta"},
        {&R::alfa1, -2, 1.3f, "alfa1"},
        {&R::alfa1, nan, 1.3f, "alfa1"},
        {&R::alfa1, -0.5f, 0, "alfa1"},
        {&R::alfa2, 3, 2.5f, "alfa2"},
        {&R::alfa2, -1, 0, "alfa2"},
        {&R::pi01, 1.2f, 0.95f, "pi01"},
        {&R::pi01, nan, 0.95f, "pi01"},
        {&R::pi02, -0.1f, 0.9f, "pi02"},
        {&R::p, 84000, 1013.25f, "p"},
        {&R::p, nan, 1013.25f, "p"},
        {&R::p, 50, 0, "p"},
        {&R::p, -5, 0, "p"},
        {&R::rog, -0.1f, 0.2f, "rog"},
        {&R::rog, nan, 0.2f, "rog"},
        {&R::rog, 20, 1, "rog"},
        {&R::year, -5, 2008, "year"},
    };
    const clearsky::Run run = day_run();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bad));
        clearsky::Record bad = day_record(), good = day_record();
        bad.*c.field = c.bad;
        good.*c.field = c.replacement;
        const clearsky::Result got = clearsky::evaluate(run, bad);
        const clearsky::Result want = clearsky::evaluate(run, good);
        EXPECT_EQ(got.status, Status::ok);
        EXPECT_EQ(names(got.replaced), c.name);
        EXPECT_TRUE(want.replaced.empty()) << names(want.replaced);
        expect_same_values(got, want);
    }

    // Values on their bounds stay, and a pressure of 0 is one not known.
    const Case kept[] = {
        {&R::uo, 0, 0, ""},       {&R::uo, 0.59f, 0, ""}, {&R::beta, 1.1f, 0, ""},
        {&R::alfa1, 2.5f, 0, ""}, {&R::alfa2, 0, 0, ""},  {&R::pi01, 1, 0, ""},
        {&R::pi02, 0, 0, ""},     {&R::p, 1100, 0, ""},   {&R::p, 100, 0, ""},
        {&R::p, 0, 0, ""},        {&R::rog, 1, 0, ""},    {&R::rog, 0, 0, ""},
    };
    for (const Case &c : kept) {
        clearsky::Record r = day_record();
        r.*c.field = c.bad;
        EXPECT_EQ(names(clearsky::evaluate(run, r).replaced), "") << c.bad;
    }
}

// The run's rules: a site value or a zone out of range takes its default, for the run and for
// a record's own site; the NO2 column in each record. Several at once are all named.
TEST(LibraryReplaced, RunAndSiteRulesNameTheirValues) {
    struct Case {
        clearsky::Site site;
        float no2;
        clearsky::Site replacement;
        float no2_replacement;
        const char *names;
    };
    const clearsky::Site site = day_run().site;
    const Case cases[] = {
        {{91, -2.5f, 500, 0, true}, 0.0002f, {45, -2.5f, 500, 0, true}, 0.0002f, "latitude"},
        {{37, 200, 500, 0, true}, 0.0002f, {37, 0, 500, 0, true}, 0.0002f, "longitude"},
        {{37, -2.5f, 667000, 0, true}, 0.0002f, {37, -2.5f, 0, 0, true}, 0.0002f, "elevation"},
        {{37, -2.5f, 0.5f, 13, false}, 0.0002f, {37, -2.5f, 500, 0, false}, 0.0002f, "zone"},
        {site, 0.5f, site, 0.0002f, "no2"},
        {{nan, 400, -2000, -13, false},
         -1,
         {45, 0, 0, 0, false},
         0.0002f,
         "latitude longitude elevation zone no2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names);
        clearsky::Run bad = day_run(), good = day_run();
        bad.site = c.site;
        bad.no2 = c.no2;
        good.site = c.replacement;
        good.no2 = c.no2_replacement;
        EXPECT_EQ(names(clearsky::replaced_inputs(bad)), c.names);
        EXPECT_TRUE(clearsky::replaced_inputs(good).empty());

        clearsky::Record r = day_record();
        r.uo = 0.7f;
        const clearsky::Result got = clearsky::evaluate(bad, r);
        EXPECT_EQ(names(got.replaced), std::string("uo ") + c.names);
        r.uo = 0.3f;
        expect_same_values(got, clearsky::evaluate(good, r));

        // the same site as the record's own, in a run whose site lies in range
        clearsky::Record own = day_record();
        own.site = c.site;
        clearsky::Run run = day_run();
        run.no2 = c.no2;
        EXPECT_EQ(names(clearsky::evaluate(run, own).replaced), c.names);
    }
    // A rejected record meets no rule of its own; the run's are still named.
    clearsky::Run run = day_run();
    run.site.latitude = 91;
    clearsky::Record r = day_record();
    r.beta = -0.1f;
    r.uo = 0.7f;
    const clearsky::Result rejected = clearsky::evaluate(run, r);
    EXPECT_EQ(rejected.status, Status::rejected);
    EXPECT_EQ(names(rejected.replaced), "latitude");

    // Nor with beta from an optical depth, whose exponent the aerosol limits give first: an
    // alfa2 out of range is named only where the record is modelled.
    for (clearsky::Turbidity t : {clearsky::Turbidity::aod500, clearsky::Turbidity::aod550}) {
        clearsky::Run aod;
        aod.turbidity = t;
        clearsky::Record a;
        a.z = 30;
        a.aod = 0.1f;
        a.alfa2 = 5;
        a.w = 20;
        const clearsky::Result wet = clearsky::evaluate(aod, a);
        EXPECT_EQ(wet.status, Status::rejected);
        EXPECT_EQ(names(wet.replaced), "");
        a.w = 1.5f;
        EXPECT_EQ(names(clearsky::evaluate(aod, a).replaced), "alfa2");
    }
}

// The array form gives each record its own set, on any number of threads.
TEST(LibraryReplaced, ArrayFormKeepsEachRecordsSet) {
    const clearsky::Run run = day_run();
    std::vector<clearsky::Record> records(10000, day_record());
    for (std::size_t i = 0; i < records.size(); i += 7)
        records[i].p = 84000;
    for (std::size_t i = 0; i < records.size(); i += 11)
        records[i].rog = 2;
    for (unsigned threads : {1u, 4u}) {
        const std::vector<clearsky::Result> results = clearsky::evaluate(run, records, threads);
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::string want = std::string(i % 7 == 0 ? "p" : "") +
                                     (i % 7 == 0 && i % 11 == 0 ? " " : "") +
                                     (i % 11 == 0 ? "rog" : "");
            ASSERT_EQ(names(results[i].replaced), want) << i;
        }
    }
}

// A result written again for another record keeps nothing of the one before: a record whose
// plane is refused names no input of its own, after one that had its ozone replaced.
TEST(LibraryReplaced, AResultWrittenAgainKeepsNoSetOfTheRecordBefore) {
    const clearsky::Run run;
    clearsky::Record replaced;
    replaced.z = 30;
    replaced.uo = 5;
    clearsky::Record refused = replaced;
    refused.plane = clearsky::Plane{200, 180};
    clearsky::Result result[1];
    clearsky::evaluate(run, &replaced, 1, result, 1);
    ASSERT_EQ(names(result[0].replaced), "uo");
    clearsky::evaluate(run, &refused, 1, result, 1);
    EXPECT_EQ(result[0].status, Status::invalid_plane);
    EXPECT_EQ(names(result[0].replaced), "");
}

// At a very low sun in a turbid atmosphere the model's diffuse values fall below 0: the
// record stays ok and is flagged, and only such a record.
TEST(LibraryNegative, NegativeIrradianceIsFlaggedBesideOk) {
    clearsky::Run run;
    int flagged = 0;
    for (float beta : {0.1f, 0.5f}) {
        for (int k = 0; k <= 100; ++k) {
            clearsky::Record r;
            r.z = 80 + 0.1f * static_cast<float>(k);
            r.beta = beta;
            r.w = 1.5f;
            const clearsky::Result res = clearsky::evaluate(run, r);
            ASSERT_EQ(res.status, Status::ok);
            bool below = false;
            for (std::size_t v = 0; v < clearsky::result_count; ++v)
                below |= res.*clearsky::result_quantities()[v].member < 0;
            EXPECT_EQ(res.negative, below) << r.z << " " << beta;
            flagged += res.negative;
        }
    }
    EXPECT_GT(flagged, 5);
    clearsky::Record r;
    r.z = 95;
    r.beta = 0.5f;
    r.w = 1.5f;
    EXPECT_FALSE(clearsky::evaluate(run, r).negative); // sun below horizon
}

} // namespace

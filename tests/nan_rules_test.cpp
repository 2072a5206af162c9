// An answer of "nan" lies outside every range of the console: each field that a range rule
// replaces takes the field's default, a NaN turbidity, temperature or water rejects the record
// with its own line, and a NaN zenith angle fails the zenith check. The built program runs each
// case; a replaced NaN must give exactly the run in which the default is typed instead.
#include "run_program.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Config {
    const char *name;
    std::vector<std::string> startup; // run-configuration answers
    std::vector<std::string> record;  // one record's answers, none of them a default
    const char *last_prompt;          // the record's last prompt
};

// Row 1: every value typed with the record.
const Config kEveryValue{"every value per record",
                         {"0", "0", "0", "0", "0", "0.0004"},
                         {"30", "0.35", "0.1", "1.0", "1.6", "0.9", "0.85", "1.5", "900", "0.3"},
                         "Regional Ground Albedo: "};
// Row 9: temperature and humidity instead of the water.
const Config kHumidity{"temperature and humidity",
                       {"0", "1", "0", "0", "0", "0.0004"},
                       {"30", "0.35", "0.1", "1.0", "1.6", "0.9", "0.85", "20", "40", "900", "0.3"},
                       "Regional Ground Albedo: "};
// Date and site, aerosol and albedo at start-up; row 20 per record, its pressure below 100 hPa
// and so estimated from the site.
const Config kSite{"date, site, aerosol and albedo at start-up",
                   {"1", "0", "40", "15", "1.6", "1", "0", "0", "1", "1.0", "1.6", "0.9", "0.85",
                    "1", "0.3", "0.0004"},
                   {"2010", "6", "21", "12", "0.35", "0.1", "1.5", "50"},
                   "Station Pressure(p) [mb or hpa]: "};

// One record's answers on one line.
std::string line_of(const std::vector<std::string> &record) {
    std::string s;
    for (const std::string &a : record)
        s += a + " ";
    return s + "\n";
}

// The answers of one run: the start-up, one record, then `after`.
std::string answers(const std::vector<std::string> &startup, const std::vector<std::string> &record,
                    const std::string &after) {
    std::string s;
    for (const std::string &a : startup)
        s += a + "\n";
    return s + "y\n" + line_of(record) + after;
}

// The results file without its time stamps.
std::string without_times(const std::string &results) {
    std::string s;
    for (const std::string &line : lines_of(results))
        if (line.find("-->>Calculated: ") == std::string::npos) s += line + "\n";
    return s;
}

struct Case {
    const Config *config;
    bool at_startup; // the answer replaced is one of the start-up, else one of the record
    std::size_t at;
    const char *field;
    // Either the answer whose run a NaN must give, or (starting with a line end) what the
    // console prints after the record's last prompt.
    std::string same_as;
};

TEST(NanAnswers, EachRangeRuleTakesANanAsOutOfRange) {
    const Case cases[] = {
        // the record's silent defaults
        {&kEveryValue, false, 1, "uo", "0.3"},
        {&kEveryValue, false, 3, "alfa1", "1.3"},
        {&kEveryValue, false, 4, "alfa2", "1.3"},
        {&kEveryValue, false, 5, "pi01", "0.95"},
        {&kEveryValue, false, 6, "pi02", "0.9"},
        {&kEveryValue, false, 8, "p", "1013.25"},
        {&kEveryValue, false, 9, "rog", "0.2"},
        {&kEveryValue, true, 5, "un", "0.0002"},
        {&kSite, false, 0, "year", "2008"},
        // the start-up rules
        {&kSite, true, 2, "latit", "45"},
        {&kSite, true, 3, "longit", "0"},
        {&kSite, true, 4, "altit", "0"},
        {&kSite, true, 5, "zone", "0"},
        {&kSite, true, 9, "alfa1", "1.3"},
        {&kSite, true, 10, "alfa2", "1.3"},
        {&kSite, true, 11, "pi01", "0.95"},
        {&kSite, true, 12, "pi02", "0.9"},
        {&kSite, true, 14, "rog", "0.2"},
        // the record test: each cause with its own line (without iwater the humidity is 0)
        {&kEveryValue, false, 2, "beta", "\nbeta= nan\nrh= 0.000000\n"},
        {&kEveryValue, false, 7, "w", "\nrh= 0.000000\nw= nan\n"},
        {&kHumidity, false, 7, "t", "\nt= nan\nw= nan\n"},
        {&kHumidity, false, 8, "rh", "\nrh= nan\nw= nan\n"},
        // the zenith check, on a typed and on a computed zenith angle
        {&kEveryValue, false, 0, "z", "\nError En z\n"},
        {&kSite, false, 3, "hour", "\nError En z\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.config->name) + ", " + c.field + " = nan");
        std::vector<std::string> startup = c.config->startup;
        std::vector<std::string> record = c.config->record;
        std::vector<std::string> &where = c.at_startup ? startup : record;
        ASSERT_LT(c.at, where.size());
        where[c.at] = "nan";

        if (c.same_as[0] == '\n') {
            // A rejected record is asked again: the second time with the answers as given.
            const std::string again = c.same_as.find("Error") == std::string::npos
                                          ? line_of(c.config->record) + "n\n"
                                          : "n\n";
            ProgramRun r = run_clearsky(answers(startup, record, again));
            const std::string after = std::string(c.config->last_prompt) + c.same_as.substr(1);
            EXPECT_NE(r.out.find(after), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
            continue;
        }
        ProgramRun with_nan = run_clearsky(answers(startup, record, "n\n"));
        where[c.at] = c.same_as;
        ProgramRun with_default = run_clearsky(answers(startup, record, "n\n"));
        EXPECT_EQ(count(with_default.out, "\nz: "), 1);
        EXPECT_EQ(with_nan.out, with_default.out);
        EXPECT_EQ(without_times(with_nan.results), without_times(with_default.results));
        // The default is not what the record typed: the NaN did not just leave a value be.
        where[c.at] = (c.at_startup ? c.config->startup : c.config->record)[c.at];
        ProgramRun typed = run_clearsky(answers(startup, record, "n\n"));
        EXPECT_NE(typed.out, with_default.out);
    }
}

} // namespace

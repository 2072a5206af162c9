// The typical atmosphere of a site and a date: the values of independently computed cases
// (tests/reference/atmosphere_reference.py), the typical inputs of every clear point of the
// validation (worked out independently, data/validation/points_d.csv.gz), and any input at all
// giving a defined value.
#include "atmosphere/typical.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using clearsky::detail::typical_atmosphere;
using clearsky::detail::TypicalAtmosphere;

const std::string kSource = std::string(CLEARSKY_TEST_DATA_DIR) + "/../..";

std::vector<std::string> split(const std::string &line) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

// Rows of a CSV file (a gzip-compressed one through gzip), each as column name: cell.
std::vector<std::map<std::string, std::string>> read_csv(const std::string &path) {
    std::string text;
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
        FILE *pipe = popen(("gzip -dc '" + path + "'").c_str(), "r");
        if (pipe == nullptr) return {};
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    } else {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        if (header.empty()) {
            header = split(line);
            continue;
        }
        const std::vector<std::string> cells = split(line);
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < header.size() && k < cells.size(); ++k)
            row[header[k]] = cells[k];
        rows.push_back(row);
    }
    return rows;
}

double number(const std::map<std::string, std::string> &row, const std::string &name) {
    return std::stod(row.at(name));
}

// Every field by the name of the reference's column.
const std::pair<const char *, float TypicalAtmosphere::*> kFields[] = {
    {"ozone", &TypicalAtmosphere::uo},
    {"w", &TypicalAtmosphere::w},
    {"aod550", &TypicalAtmosphere::aod550},
    {"p", &TypicalAtmosphere::p},
};

TEST(TypicalAtmosphere, WorkedOzoneCase) {
    // 36 N, 122 W on day 185 (4 July of a common year): 321.2 DU.
    const TypicalAtmosphere a = typical_atmosphere(36.0, -122.0, 0.0, 2027, 7, 4);
    EXPECT_NEAR(a.uo * 1000.0, 321.2, 0.05);
}

TEST(TypicalAtmosphere, IndependentlyComputedCases) {
    const auto rows = read_csv(kSource + "/tests/reference/atmosphere_cases.csv");
    ASSERT_EQ(rows.size(), 14u);
    for (const auto &row : rows) {
        const TypicalAtmosphere a = typical_atmosphere(
            number(row, "latitude"), number(row, "longitude"), number(row, "elevation_km"),
            std::stoi(row.at("year")), std::stoi(row.at("month")), std::stoi(row.at("day")));
        for (const auto &[name, member] : kFields)
            EXPECT_EQ(a.*member, std::stof(row.at(name)))
                << name << " at " << row.at("latitude") << ", " << row.at("longitude") << ", "
                << row.at("elevation_km") << " km, " << row.at("year") << "-" << row.at("month")
                << "-" << row.at("day");
        EXPECT_EQ(a.alpha, 1.3f);
        EXPECT_EQ(a.rog, 0.2f);
    }
}

// The validation's typical inputs: each of the file's values (six decimals) is the float the
// function gives, to that float's rounding.
TEST(TypicalAtmosphere, ValidationPointsInputs) {
    std::map<std::string, std::map<std::string, std::string>> sites;
    for (const auto &row : read_csv(kSource + "/data/validation/sites.csv"))
        sites[row.at("site")] = row;
    const auto points = read_csv(kSource + "/data/validation/points_d.csv.gz");
    ASSERT_EQ(points.size(), 1562u);
    const std::pair<const char *, float TypicalAtmosphere::*> columns[] = {
        {"d_aod550", &TypicalAtmosphere::aod550}, {"d_alpha", &TypicalAtmosphere::alpha},
        {"d_w", &TypicalAtmosphere::w},           {"d_ozone", &TypicalAtmosphere::uo},
        {"d_p", &TypicalAtmosphere::p},           {"d_albedo", &TypicalAtmosphere::rog}};
    for (const auto &point : points) {
        const auto &site = sites.at(point.at("site"));
        // The record's date: the universal time's calendar date.
        const std::string &time = point.at("time");
        const int year = std::stoi(time.substr(0, 4));
        const int month = std::stoi(time.substr(5, 2));
        const int day = std::stoi(time.substr(8, 2));
        // The model's km: the float nearest to the metres over 1000.
        const float km = static_cast<float>(number(site, "elevation_m") / 1000.0);
        const TypicalAtmosphere a = typical_atmosphere(
            number(site, "latitude"), number(site, "longitude"), km, year, month, day);
        for (const auto &[name, member] : columns) {
            const float got = a.*member;
            const double ulp = std::nextafter(got, INFINITY) - got;
            EXPECT_LE(std::fabs(got - number(point, name)), 0.5 * ulp + 5e-7)
                << name << " of " << point.at("site") << " at " << time;
        }
    }
}

bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

void expect_same(const TypicalAtmosphere &a, const TypicalAtmosphere &b, const char *what) {
    for (const auto &[name, member] : kFields)
        EXPECT_TRUE(same(a.*member, b.*member)) << what << ": " << name;
}

TEST(TypicalAtmosphere, DatesOutsideTheirRangesAreTheDatesTheyName) {
    // Day 0 of January is 31 December of the year before (day 366 of a leap year)
    expect_same(typical_atmosphere(45, 7, 0, 2021, 1, 0),
                typical_atmosphere(45, 7, 0, 2020, 12, 31), "day 0 of January");
    // a month past December is January of the next year, month 0 December of the year before
    expect_same(typical_atmosphere(45, 7, 0, 2021, 13, 5), typical_atmosphere(45, 7, 0, 2022, 1, 5),
                "month 13");
    expect_same(typical_atmosphere(45, 7, 0, 2021, 0, 5), typical_atmosphere(45, 7, 0, 2020, 12, 5),
                "month 0");
    // one day past February's end in a common year is 1 March
    expect_same(typical_atmosphere(45, 7, 0, 2021, 2, 29), typical_atmosphere(45, 7, 0, 2021, 3, 1),
                "29 February 2021");
    // the leap day is a day of its own
    EXPECT_NE(typical_atmosphere(45, 7, 0, 2020, 2, 29).uo,
              typical_atmosphere(45, 7, 0, 2020, 3, 1).uo);
}

TEST(TypicalAtmosphere, TheCacheGivesTheValuesOfEachCallsOwnArguments) {
    // calls in turn, a NaN argument and the two zeros among them
    const double nan = std::numeric_limits<double>::quiet_NaN();
    clearsky::detail::TypicalAtmosphereCache cache;
    const struct {
        double latitude, longitude;
        int day;
    } calls[] = {{52, 13, 1}, {52, 13, 2},  {52, 13, 1},   {nan, 13, 1},   {nan, 13, 1},
                 {52, 13, 1}, {52, 0.0, 1}, {52, -0.0, 1}, {-52, -0.0, 1}, {52, 13, 2}};
    for (const auto &c : calls)
        expect_same(cache(c.latitude, c.longitude, 0.1, 2021, 6, c.day),
                    typical_atmosphere(c.latitude, c.longitude, 0.1, 2021, 6, c.day), "cached");
}

TEST(TypicalAtmosphere, LongitudeIsTakenModuloAFullTurn) {
    expect_same(typical_atmosphere(40, 540, 0, 2021, 5, 1),
                typical_atmosphere(40, 180, 0, 2021, 5, 1), "540");
    expect_same(typical_atmosphere(40, -190, 0, 2021, 5, 1),
                typical_atmosphere(40, 170, 0, 2021, 5, 1), "-190");
    expect_same(typical_atmosphere(-40, 250, 0, 2021, 5, 1),
                typical_atmosphere(-40, -110, 0, 2021, 5, 1), "250");
}

TEST(TypicalAtmosphere, AnyInputGivesADefinedValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // a NaN latitude or longitude spoils the values that depend on it, and those only
    const TypicalAtmosphere lat = typical_atmosphere(nan, 0, 1, 2021, 6, 1);
    EXPECT_TRUE(std::isnan(lat.uo) && std::isnan(lat.w));
    EXPECT_TRUE(std::isfinite(lat.aod550) && std::isfinite(lat.p));
    const TypicalAtmosphere lon = typical_atmosphere(40, inf, 1, 2021, 6, 1);
    EXPECT_TRUE(std::isnan(lon.uo));
    EXPECT_TRUE(std::isfinite(lon.w));
    const TypicalAtmosphere alt = typical_atmosphere(40, 0, nan, 2021, 6, 1);
    EXPECT_TRUE(std::isnan(alt.w) && std::isnan(alt.aod550) && std::isnan(alt.p));
    EXPECT_TRUE(std::isfinite(alt.uo));
    // above the standard atmosphere's formula the pressure is 0, not NaN
    EXPECT_EQ(typical_atmosphere(40, 0, 50, 2021, 6, 1).p, 0.0f);
    // far below the sea the columns grow past the float range into infinities
    const TypicalAtmosphere deep = typical_atmosphere(40, 0, -1e4, 2021, 6, 1);
    EXPECT_EQ(deep.w, INFINITY);
    EXPECT_EQ(deep.aod550, INFINITY);
    // the extreme dates
    for (int y : {INT_MIN, INT_MAX})
        for (int m : {INT_MIN, INT_MAX})
            for (int d : {INT_MIN, INT_MAX}) {
                const TypicalAtmosphere a = typical_atmosphere(40, 0, 0, y, m, d);
                EXPECT_TRUE(std::isfinite(a.uo) && std::isfinite(a.w));
            }
    // beyond the poles: the sub-arctic column, and a finite ozone
    const TypicalAtmosphere far = typical_atmosphere(1e300, 0, 0, 2021, 6, 1);
    EXPECT_TRUE(std::isfinite(far.w));
}

} // namespace

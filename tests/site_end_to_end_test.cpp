// A run that derives the sun's position from the date, the local time and the site, typed as
// a user types them.
//
// The expected zenith angles come from an independent rendering of the time conversion, the
// start-up pressure estimate and the sun's position in Python (every stored value rounded to
// float32, the double-precision math library), tests/reference/site_reference.py; its results
// are pasted here as "%f" shows them, and `/usr/bin/python3 tests/reference/site_reference.py
// --check tests/site_end_to_end_test.cpp` works them out again (ctest runs it). The result
// lines belong to the model and are only counted.
#include "run_program.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

const std::string kConfig =
    joined({kIdata, kJhour, kLatit, kLongit, kAltit, kZone, kIwater, kIpress, kIaer, kRunAlfa1,
            kRunAlfa2, kRunPi01, kRunPi02, kIalbdo, kRunRog, kUn, kContinuar});

// Date, local hour, temperature and humidity per record; everything else fixed for the run.
const std::string kRecord =
    record_prompts(32, {"year", "month", "day", "hour", "uo", "beta", "t", "rh"});

std::string zenith_line(const std::string &value) {
    return kZenithLine + value + "\n";
}

// Lines in `part` after its first `head` characters.
long lines_after(const std::string &part, std::size_t head) {
    if (part.size() < head) return -1;
    return std::count(part.begin() + head, part.end(), '\n');
}

// The transcript cut at every "Continue?(y/n): " question; the question itself is dropped.
std::vector<std::string> per_record(const std::string &out) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = out.find(kContinue, from)) != std::string::npos;) {
        parts.push_back(out.substr(from, at - from));
        from = at + std::strlen(kContinue);
    }
    parts.push_back(out.substr(from));
    return parts;
}

// A site at 33.87 S, 151.21 E, 0.05 km, zone +10, local time; the station pressure is asked
// nowhere (ipress 1), so the start-up estimate from the site, 1007.81897 hPa, is the pressure
// of the refraction (without it the first zenith angle would read 34.116142).
//  1. 1 January 2024, 9.5 h local, first at 45 degC and 100 %: the derived water, 14.873645
//     cm, rejects the record; asked again at 15 degC and 50 %. 9.5 h at zone +10 is 23.5 h UT
//     of "0 January 2024": zenith 34.105431.
//  2. 19.11 h local: geometric elevation -0.34 deg, lifted by refraction to 89.712372.
//  3. 19.31 h local: elevation -2.51 deg, no refraction, zenith 92.513206: rejected.
TEST(SiteEndToEnd, DateAndLocalTimeAtASite) {
    const std::string answers = "1\n0\n-33.87\n151.21\n0.05\n10\n"
                                "1\n1\n1\n1.3\n1.3\n0.95\n0.9\n1\n0.2\n0.0002\n"
                                "y\n"
                                "2024 1 1 9.5 0.3 0.1 45 100\n"
                                "2024 1 1 9.5 0.3 0.1 15 50\n"
                                "y\n"
                                "2024 1 1 19.11 0.3 0.1 20 40\n"
                                "y\n"
                                "2024 1 1 19.31 0.3 0.1 20 40\n"
                                "n\n";
    ProgramRun r = run_clearsky(answers);
    EXPECT_EQ(r.status, 0);

    const std::vector<std::string> parts = per_record(r.out);
    ASSERT_EQ(parts.size(), 4u) << r.out;

    const std::string first =
        kConfig + kRecord + with_values(kWater, {"14.873645"}) + kRecord + zenith_line("34.105431");
    EXPECT_EQ(parts[0].substr(0, first.size()), first);
    EXPECT_EQ(lines_after(parts[0], first.size()), 10) << "ten result lines follow the zenith line";

    const std::string second = kRecord + zenith_line("89.712372");
    EXPECT_EQ(parts[1].substr(0, second.size()), second);
    EXPECT_EQ(lines_after(parts[1], second.size()), 10);

    EXPECT_EQ(parts[2], kRecord + kZenithError);
    EXPECT_EQ(parts[3], "");
    EXPECT_TRUE(r.results_exists);
}

} // namespace

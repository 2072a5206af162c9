// --digits: every value cell of the table program in a fixed number of decimals or of
// significant digits shows the same float as the default six decimals, as printf shows it.
#include "batch_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(BatchDigits, EveryFormatShowsTheSameFloats) {
    // Rows with every kind of value cell: the zenith angle, results, geometry and plane, tiny
    // and negative values at a low sun, and rows without results (empty cells).
    const std::string input = "year,month,day,hour,beta,w\n"
                              "2011,6,21,12,0.08,1.4\n"
                              "2011,6,21,5.1,1.1,4\n"
                              "2011,6,21,19.45,0.3,2\n"
                              "2011,6,21,0,0.1,1\n"
                              "2011,6,21,12,-1,1\n";
    const std::vector<std::string> base = {
        "--latitude", "37.1", "--longitude", "-2.3", "--zone", "1",
        "--tilt",     "95",   "--geometry",  "-j",   "1"};
    auto table = [&](const std::string &digits) {
        std::vector<std::string> args = base;
        if (!digits.empty()) args.insert(args.end(), {"--digits", digits});
        const ProgramRun run = run_batch(args, input);
        EXPECT_EQ(run.status, 0) << run.err;
        return parse_csv(run.out);
    };
    // Nine significant digits give back every float exactly.
    const std::vector<CsvRow> exact = table("9s");
    ASSERT_EQ(exact.size(), 6u);
    ASSERT_EQ(exact[1].back(), "ok");
    const std::size_t first_value = 6; // after the input cells

    struct Case {
        const char *digits; // the option's value ("" for none)
        const char *printf; // the conversion that must give the same text
    };
    const Case cases[] = {{"", "%f"},    {"6", "%f"},    {"0", "%.0f"},  {"3", "%.3f"},
                          {"9", "%.9f"}, {"1s", "%.1g"}, {"4s", "%.4g"}, {"9s", "%.9g"}};
    std::size_t values = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("--digits ") + c.digits);
        const std::vector<CsvRow> rows = table(c.digits);
        ASSERT_EQ(rows.size(), exact.size());
        EXPECT_EQ(rows[0], exact[0]);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), exact[r].size());
            EXPECT_EQ(rows[r].back(), exact[r].back()); // the status
            for (std::size_t i = first_value; i + 1 < rows[r].size(); ++i) {
                const std::string &e = exact[r][i];
                if (e.empty()) {
                    EXPECT_EQ(rows[r][i], "") << exact[0][i];
                    continue;
                }
                char text[128];
                std::snprintf(text, sizeof text, c.printf,
                              static_cast<double>(std::strtof(e.c_str(), nullptr)));
                EXPECT_EQ(rows[r][i], text) << exact[0][i] << " in row " << r;
                ++values;
            }
        }
    }
    EXPECT_GT(values, 0u);
}

} // namespace

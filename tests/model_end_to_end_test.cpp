// Records typed at the console, with every switch 0, and the results the program reports for
// them. Expected figures come from an independent single-precision calculation of the model,
// tests/reference/model_reference.py (each stored value rounded to float32): `/usr/bin/python3
// tests/reference/model_reference.py --check tests/model_end_to_end_test.cpp` works every
// figure of the table out again (ctest runs it).
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Switches idata, iwater, ipress, iaer, ialbdo all 0 and the NO2 column, then one record.
std::string answers(const std::string &record) {
    return "0\n0\n0\n0\n0\n0.0002\ny\n" + record + "\nn\n";
}

std::string report(const char *const v[10]) {
    return report_lines(std::vector<std::string>(v, v + 10));
}

TEST(ModelEndToEnd, TypedRecordsReportTheModelResults) {
    struct Case {
        const char *what;
        const char *record; // z uo beta alfa1 alfa2 pi01 pi02 w p rog
        const char *zenith;
        const char *results[10];
    };
    const Case cases[] = {
        // Float storage decides these digits: reusing the unrounded logarithms of the
        // effective-wavelength fit would print 152.709213 and 438.360291.
        {"record whose digits float storage decides",
         "55.95 0.3 0.956 0.12 0.68 0.92 0.88 1.68 884.5 0.2",
         "55.950001",
         {"1.435527", "1.019962", "152.709198", "352.855896", "438.360260", "6.462718", "45.692490",
          "24.121895", "182.769592", "206.891495"}},
        {"reference record A",
         "30 0.3 0.1 1.3 1.3 0.95 0.9 1.5 1013.25 0.2",
         "30.000000",
         {"0.217535", "0.152567", "850.116577", "151.895294", "888.117798", "77.950745",
          "20.847267", "300.307556", "93.734436", "394.041992"}},
        // Without aerosol the broadband depth is a negative zero, shown with its sign.
        {"reference record A in clean air",
         "30 0.3 0 1.3 1.3 0.95 0.9 1.5 1013.25 0.2",
         "30.000000",
         {"0.000000", "-0.000000", "1013.864502", "64.326637", "942.359009", "98.934540",
          "7.658882", "386.417969", "40.155640", "426.573608"}},
    };
    for (const Case &c : cases) {
        ProgramRun r = run_clearsky(answers(c.record));
        EXPECT_EQ(r.status, 0) << c.what;
        const std::string block =
            kZenithLine + std::string(c.zenith) + "\n" + report(c.results) + kContinue;
        EXPECT_NE(r.out.find(block), std::string::npos) << c.what << "\n" << r.out;
        ASSERT_TRUE(r.results_exists) << c.what;
        EXPECT_EQ(r.results.rfind(report(c.results), 0), 0u) << c.what << "\n" << r.results;
    }
}

} // namespace

#include "run_program.h"

#include <cstring>
#include <gtest/gtest.h>

// Declining at the first question ends the run at once, with status 0 and no results file.
TEST(Smoke, DecliningAtOnceEndsTheRun) {
    ProgramRun r = run_clearsky("0\n0\n0\n0\n0\n0.0002\nn\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.results_exists);
    EXPECT_EQ(r.out.substr(r.out.size() - std::strlen(kContinuar)), kContinuar);
}

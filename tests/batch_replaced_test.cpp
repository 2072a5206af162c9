// The table program names the inputs that a rule replaced: with --replaced a column after the
// status, in every case a count on standard error at the end. A replaced value gives the
// results of its replacement typed in its place. Longitudes east of 180 are the meridians
// west of 0.
#include "batch_support.h"

#include <gtest/gtest.h>

namespace {

const std::string kHeader = "z,beta,w,uo,alfa1,alfa2,pi01,pi02,p,rog\n";
const std::string kGood = "30,0.1,1.5,0.3,1.3,1.3,0.95,0.9,1013,0.2";

// `kGood` with cell `column` of kHeader set to `value`.
std::string row_with(const std::string &column, const std::string &value) {
    const CsvRow header = parse_csv(kHeader)[0];
    CsvRow cells = parse_csv(kGood + "\n")[0];
    cells[static_cast<std::size_t>(column_of(header, column))] = value;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += cells[i] + (i + 1 < cells.size() ? "," : "");
    return line;
}

// The value cells of an output row, after the input cells.
CsvRow values_of(const CsvRow &row, std::size_t inputs) {
    return CsvRow(row.begin() + static_cast<long>(inputs), row.end() - 2);
}

TEST(BatchReplaced, EachRuleNamesItsColumnAndGivesTheReplacementsResults) {
    struct Case {
        const char *column, *bad, *replacement; // p: 0, the estimate from the site
    };
    const Case cases[] = {
        {"uo", "0.65", "0.3"},     {"uo", "330", "0.3"},    {"uo", "nan", "0.3"},
        {"beta", "2", "1.1"},      {"alfa1", "-2", "1.3"},  {"alfa1", "-0.5", "0"},
        {"alfa2", "3", "2.5"},     {"pi01", "1.2", "0.95"}, {"pi02", "-0.1", "0.9"},
        {"p", "84000", "1013.25"}, {"p", "50", "0"},        {"p", "nan", "1013.25"},
        {"rog", "-0.1", "0.2"},    {"rog", "20", "1"},
    };
    std::string bad = kHeader, good = kHeader;
    for (const Case &c : cases) {
        bad += row_with(c.column, c.bad) + "\n";
        good += row_with(c.column, c.replacement) + "\n";
    }
    const ProgramRun b = run_batch({"--replaced"}, bad);
    const ProgramRun g = run_batch({"--replaced"}, good);
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.err, "");
    EXPECT_EQ(b.err, "clearsky-batch: note: values out of range replaced by a default or a "
                     "limit in 14 rows (uo 3, beta 1, alfa1 2, alfa2 1, pi01 1, pi02 1, p 3, "
                     "rog 2)\n");
    const std::vector<CsvRow> bt = parse_csv(b.out), gt = parse_csv(g.out);
    ASSERT_EQ(bt.size(), std::size(cases) + 1);
    ASSERT_EQ(bt[0].back(), "replaced");
    ASSERT_EQ(bt[0][bt[0].size() - 2], "status");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].column) + " " + cases[i].bad);
        EXPECT_EQ(bt[i + 1].back(), cases[i].column);
        EXPECT_EQ(gt[i + 1].back(), "");
        EXPECT_EQ(bt[i + 1][bt[0].size() - 2], "ok");
        EXPECT_EQ(values_of(bt[i + 1], 10), values_of(gt[i + 1], 10));
    }
}

TEST(BatchReplaced, SeveralAtOnceTheRunsNo2AndRowsWithoutResults) {
    const std::string table = kHeader + "30,2,1.5,0.7,1.3,1.3,0.95,0.9,1200,5\n" + // three
                              "95,0.1,1.5,0.7,1.3,1.3,0.95,0.9,1013,0.2\n" +       // sun below
                              "30,-0.1,1.5,0.7,1.3,1.3,0.95,0.9,1013,0.2\n" +      // rejected
                              "30,x,1.5,0.7,1.3,1.3,0.95,0.9,1013,0.2\n" +         // unreadable
                              kGood + "\n";
    const ProgramRun r = run_batch({"--replaced", "--no2", "0.5"}, table);
    EXPECT_EQ(r.status, 1);
    const std::vector<CsvRow> t = parse_csv(r.out);
    ASSERT_EQ(t.size(), 6u);
    const char *const expected[] = {"uo beta p rog no2", "uo no2", "", "", "no2"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(t[i + 1].back(), expected[i]) << i;
    EXPECT_NE(r.err.find("values out of range replaced by a default or a limit in 3 rows "
                         "(uo 2, beta 1, p 1, rog 1, no2 3)\n"),
              std::string::npos)
        << r.err;

    // Beta from an optical depth: the alfa2 that gives its exponent is named only in a row
    // that is modelled.
    for (const char *aod : {"aod500", "aod550"}) {
        const ProgramRun a = run_batch({"--replaced"}, std::string("z,") + aod +
                                                           ",alfa2,w\n"
                                                           "30,0.1,5,20\n30,0.1,5,1.5\n");
        const std::vector<CsvRow> at = parse_csv(a.out);
        ASSERT_EQ(at.size(), 3u) << aod << a.err;
        EXPECT_EQ(at[1][at[0].size() - 2].rfind("rejected", 0), 0u) << aod;
        EXPECT_EQ(at[1].back(), "") << aod;
        EXPECT_EQ(at[2].back(), "alfa2") << aod;
    }

    // A negative year becomes 2008.
    const ProgramRun y = run_batch({"--replaced", "--utc"}, "year,month,day,hour,beta,w\n"
                                                            "-5,6,21,12,0.1,1.5\n"
                                                            "2008,6,21,12,0.1,1.5\n");
    const std::vector<CsvRow> yt = parse_csv(y.out);
    ASSERT_EQ(yt.size(), 3u);
    EXPECT_EQ(yt[1].back(), "year");
    EXPECT_EQ(values_of(yt[1], 6), values_of(yt[2], 6));
}

TEST(BatchReplaced, WithoutTheOptionNoColumnButTheCount) {
    const ProgramRun r = run_batch({}, kHeader + row_with("uo", "330") + "\n" + kGood + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(parse_csv(r.out)[0].back(), "status");
    EXPECT_EQ(r.err, "clearsky-batch: note: values out of range replaced by a default or a "
                     "limit in 1 row (uo 1); --replaced names them in each row\n");
    // a column of that name is any other column without the option
    const ProgramRun c = run_batch({}, "z,beta,w,replaced\n30,0.1,1.5,yes\n");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(parse_csv(c.out)[1][3], "yes");
}

// 180 to 360 degrees east are the same meridians as -180 to 0: the same table, digit for digit.
TEST(BatchReplaced, LongitudesEastOf180AreWrapped) {
    const std::string table = "time,beta,w\n2008-06-21T00:00Z,0.1,1.5\n2008-06-21T22:00Z,0.1,"
                              "1.5\n2008-03-20T18:00Z,0.2,2\n";
    const std::pair<const char *, const char *> same[] = {
        {"210", "-150"}, {"359.5", "-0.5"}, {"360", "0"}, {"180.25", "-179.75"}};
    for (const auto &[east, west] : same) {
        const ProgramRun e = run_batch({"--utc", "--latitude", "20", "--longitude", east}, table);
        const ProgramRun w = run_batch({"--utc", "--latitude", "20", "--longitude", west}, table);
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(e.out, w.out) << east;
        EXPECT_EQ(e.err, "");
    }
    const ProgramRun e = run_batch({"--utc", "--latitude", "20", "--longitude", "210"}, table);
    EXPECT_NE(e.out.find(",ok\n"), std::string::npos); // day at 150 W when it is night at 0
}

} // namespace

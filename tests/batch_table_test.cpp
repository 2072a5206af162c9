// The table program as a CSV tool: rows that cannot be read, quoted and carried-through
// cells, line ends, the order of the output on several threads, and ISO times.
#include "batch_support.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string kResultHeader = "tau550,taua,DNI,Dif,Glo,blum,dlum,bpar,dpar,gpar,status";

// Each invalid row gets its status and one message per fault with its line; the other rows
// come out exactly as they do without the invalid ones.
TEST(BatchTable, InvalidRowsAreMarkedAndTheRestIsIntact) {
    const std::string input = "id,z,beta,w,note\n"      // line 1
                              "1,30,0.1,1.5,plain\n"    // 2
                              "2,30,abc,1.5,bad beta\n" // 3
                              "3,40,0.1,2,\"two\n"      // 4
                              "lines\"\n"               // 5
                              "4,30,0.1\n"              // 6
                              "5,30,0.1,1.5,x,extra\n"  // 7
                              "\n"                      // 8
                              "6,,0.1,1.5,empty z\n"    // 9
                              "7,x,y,1.5,two bad\n"     // 10
                              "8,50,0.2,1,last\n";      // 11
    ProgramRun r = run_batch({}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "clearsky-batch: line 3: beta: \"abc\" is not a number\n"
                     "clearsky-batch: line 6: 3 cells where the header has 5\n"
                     "clearsky-batch: line 7: 6 cells where the header has 5\n"
                     "clearsky-batch: line 9: z: \"\" is not a number\n"
                     "clearsky-batch: line 10: z: \"x\" is not a number\n"
                     "clearsky-batch: line 10: beta: \"y\" is not a number\n");
    const std::vector<CsvRow> table = parse_csv(r.out);
    ASSERT_EQ(table.size(), 9u);
    const std::string empty(11, ','); // after the last input cell and each value cell
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines[2], "2,30,abc,1.5,bad beta" + empty + "invalid: beta");
    EXPECT_EQ(lines[5], "4,30,0.1,," + empty + "invalid: 3 of 5 cells");
    EXPECT_EQ(lines[6], "5,30,0.1,1.5,x" + empty + "invalid: 6 of 5 cells");
    EXPECT_EQ(lines[7], "6,,0.1,1.5,empty z" + empty + "invalid: z");
    EXPECT_EQ(lines[8], "7,x,y,1.5,two bad" + empty + "invalid: z; beta");

    ProgramRun good = run_batch({}, "id,z,beta,w,note\n1,30,0.1,1.5,plain\n"
                                    "3,40,0.1,2,\"two\nlines\"\n8,50,0.2,1,last\n");
    EXPECT_EQ(good.status, 0);
    EXPECT_EQ(good.err, "");
    const std::vector<CsvRow> expected = parse_csv(good.out);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(table[0], expected[0]);
    EXPECT_EQ(table[1], expected[1]);
    EXPECT_EQ(table[3], expected[2]);
    EXPECT_EQ(table[8], expected[3]);
}

// Cells with commas, quotes, line ends and blanks are read as RFC 4180 has them and written
// back the same way; columns the program does not know come out unchanged, and the order of
// the columns does not change a result.
TEST(BatchTable, QuotedAndCarriedCellsAndFreeColumnOrder) {
    const std::string input = "\"site, name\",beta,\"say \"\"hi\"\"\",w,z\n"
                              "\"Almer\xC3\xAD"
                              "a, ES\",0.1,\"x \"\"y\"\"\",1.5,30\n"
                              "\"two\nlines\",0.2, padded ,0.8,60\n"
                              "plain,0.05,,2.5,10\n";
    ProgramRun r = run_batch({}, input);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "\"site, name\",beta,\"say \"\"hi\"\"\",w,z," + kResultHeader);
    EXPECT_EQ(lines[1].rfind("\"Almer\xC3\xAD"
                             "a, ES\",0.1,\"x \"\"y\"\"\",1.5,30,",
                             0),
              0u)
        << lines[1];

    const std::vector<CsvRow> in = parse_csv(input);
    const std::vector<CsvRow> out = parse_csv(r.out);
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        for (std::size_t c = 0; c < in[i].size(); ++c)
            EXPECT_EQ(out[i][c], in[i][c]) << "row " << i << " column " << c;

    ProgramRun plain = run_batch({}, "z,beta,w\n30,0.1,1.5\n60,0.2,0.8\n10,0.05,2.5\n");
    const std::vector<CsvRow> expected = parse_csv(plain.out);
    ASSERT_EQ(expected.size(), out.size());
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_EQ(CsvRow(out[i].begin() + 5, out[i].end()),
                  CsvRow(expected[i].begin() + 3, expected[i].end()));
}

// The bytes of each kind of row: cells written back (quoted only where they must be, a missing
// cell empty, a surplus one dropped), ten or eleven value cells, and the status; a cell far
// longer than the rest of its chunk comes out whole.
TEST(BatchTable, EachKindOfRowHasItsExactBytes) {
    std::string long_quoted = "\"";
    for (int i = 0; i < 100000; ++i)
        long_quoted += "a,\"\"";
    long_quoted += "\"";
    std::string input = "name,z,beta,w\n"
                        "plain,30,0.1,1.5\n"
                        "\"a,b\",30,0.1\n"
                        "x,30,0.1,1.5,extra\n"
                        "\"q\"\"q\",30,-0.1,11\n"
                        "n,95,0.1,1.5\n"
                        "n,-1,0.1,1.5\n"
                        "\"n\",30,abc,1.5\n";
    input += long_quoted + ",30,0.1,1.5\n";
    for (int i = 0; i < 3000; ++i) // more output than the chunk's input, many times over
        input += "r,30,0.1,1.5\n";
    ProgramRun r = run_batch({"--jobs", "2"}, input);
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3009u);
    const std::string none(10, ',');
    EXPECT_EQ(lines[0], "name,z,beta,w," + kResultHeader);
    ASSERT_EQ(lines[1].rfind("plain,30,0.1,1.5,", 0), 0u) << lines[1];
    const std::string ok = lines[1].substr(std::string("plain,30,0.1,1.5,").size());
    EXPECT_EQ(lines[2], "\"a,b\",30,0.1,," + none + "invalid: 3 of 4 cells");
    EXPECT_EQ(lines[3], "x,30,0.1,1.5," + none + "invalid: 5 of 4 cells");
    EXPECT_EQ(lines[4], "\"q\"\"q\",30,-0.1,11," + none +
                            "rejected: beta -0.100000 below 0; w 11.000000 outside 0 to 10");
    EXPECT_EQ(lines[5], "n,95,0.1,1.5," + none + "sun below horizon");
    EXPECT_EQ(lines[6], "n,-1,0.1,1.5," + none + "zenith out of range");
    EXPECT_EQ(lines[7], "n,30,abc,1.5," + none + "invalid: beta");
    EXPECT_TRUE(lines[8] == long_quoted + ",30,0.1,1.5," + ok) << "the long cell's row differs";
    for (std::size_t i = 9; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "r,30,0.1,1.5," + ok) << "line " << i;
    // Ten values with six decimals, then the status.
    const std::vector<CsvRow> cells = parse_csv(ok + "\n");
    ASSERT_EQ(cells.size(), 1u);
    ASSERT_EQ(cells[0].size(), 11u) << ok;
    for (std::size_t i = 0; i < 10; ++i) {
        const std::string &v = cells[0][i];
        EXPECT_TRUE(v.size() > 7 && v[v.size() - 7] == '.' &&
                    v.find_first_not_of("0123456789.") == std::string::npos)
            << v;
    }
    EXPECT_EQ(cells[0][10], "ok");
}

// Carriage returns, a byte-order mark and blank lines are no part of any cell.
TEST(BatchTable, WindowsLineEndsAndByteOrderMark) {
    ProgramRun crlf = run_batch({}, "\xEF\xBB\xBFz,beta,w\r\n30,0.1,1.5\r\n\r\n60,0.2,0.8\r\n");
    ProgramRun lf = run_batch({}, "z,beta,w\n30,0.1,1.5\n60,0.2,0.8\n");
    EXPECT_EQ(crlf.status, 0);
    EXPECT_EQ(crlf.err, "");
    EXPECT_EQ(crlf.out, lf.out);
    EXPECT_EQ(lines_of(lf.out).at(0), "z,beta,w," + kResultHeader);
}

TEST(BatchTable, OutputFileHoldsWhatStandardOutputWouldShow) {
    const std::string input = "z,beta,w\n30,0.1,1.5\n91,0.1,1.5\n";
    ProgramRun to_stdout = run_batch({}, input);
    const std::string dir = make_temp_dir();
    ProgramRun to_file = run_batch({"-o", dir + "/out.csv"}, input);
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(dir + "/out.csv"), to_stdout.out);
    remove_tree(dir);
}

// A t or rh column beside a typed w is not read, as the console asks no temperature then; the
// run says so and carries the cells.
TEST(BatchTable, TemperatureBesideTypedWaterIsNotUsed) {
    ProgramRun r = run_batch({}, "z,beta,w,t,rh\n30,0.1,1.5,not,read\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "clearsky-batch: note: t is not used: the precipitable water w is given\n"
                     "clearsky-batch: note: rh is not used: the precipitable water w is given\n");
    EXPECT_EQ(parse_csv(r.out).at(1).back(), "ok");
}

// A sky model without a plane has nothing to carry the sky onto: the run says so.
TEST(BatchTable, TranspositionWithoutAPlaneIsNotUsed) {
    ProgramRun r = run_batch({"--transposition", "perez"}, "z,beta,w\n30,0.1,1.5\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "clearsky-batch: note: --transposition is not used: no plane is given "
                     "(--tilt, --surface-azimuth or a tilt or surface_azimuth column)\n");
    EXPECT_EQ(r.out, run_batch({}, "z,beta,w\n30,0.1,1.5\n").out);
}

// Many chunks of rows, with invalid, rejected and out-of-range rows among them: the output,
// the messages and the status do not depend on the number of threads, and rows keep their
// input order.
TEST(BatchTable, OneThreadAndEightThreadsGiveTheSameBytes) {
    std::string input = "id,year,month,day,hour,beta,t,rh,p\n";
    for (int i = 0; i < 12000; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        input += std::to_string(i) + ",2008," + std::to_string(month) + "," + std::to_string(day) +
                 "," + std::to_string((i * 7) % 96 / 4.0) + ",";
        input += i % 997 == 0 ? "-0.1" : std::to_string(0.01 * (i % 50)); // rejected
        input += "," + std::to_string(i % 90 - 20) + "," + std::to_string(5 + i % 90) + ",";
        input += i % 1499 == 0 ? "x" : std::to_string(900 + i % 200); // invalid
        input += "\n";
    }
    const std::vector<std::string> site = {"--latitude", "40.4",   "--longitude",
                                           "-3.7",       "--zone", "1"};
    std::vector<std::string> one = site, eight = site;
    one.insert(one.end(), {"--jobs", "1"});
    eight.insert(eight.end(), {"--jobs", "8"});
    ProgramRun a = run_batch(one, input);
    ProgramRun b = run_batch(eight, input);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(a.err, b.err);
    EXPECT_TRUE(a.out == b.out) << "outputs differ";
    const std::vector<CsvRow> table = parse_csv(b.out);
    ASSERT_EQ(table.size(), 12001u);
    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ(table[static_cast<std::size_t>(i) + 1][0], std::to_string(i));
    EXPECT_NE(b.out.find("rejected: beta -0.100000 below 0"), std::string::npos);
    EXPECT_NE(b.out.find("invalid: p"), std::string::npos);
}

// A time with an offset is the clock time of the zone that the offset names: it gives the
// same sun, and so the same results, as its date and decimal hour with that --zone. A time
// without an offset is read in the run's zone, "Z" in universal time.
TEST(BatchTable, IsoTimesEqualDateColumnsInTheirZone) {
    struct Case {
        const char *time;
        const char *zone; // --zone of the equal date-column row
        const char *date; // year,month,day,hour
    };
    const Case cases[] = {
        {"2008-06-21T10:30+02:00", "2", "2008,6,21,10.5"},
        {"2008-06-21T23:45:30+02:00", "2", "2008,6,21,23.758333333333333"},
        {"2008-06-21T00:15-05:30", "-5.5", "2008,6,21,0.25"},
        {"2008-02-29T18:20:15-03:00", "-3", "2008,2,29,18.3375"},
        {"2012-12-31T22:59Z", "0", "2012,12,31,22.983333333333333"},
        {"2010-03-14T06:05", "3", "2010,3,14,6.0833333333333333"}, // the run's zone
        {"2010-03-14T06:05:00+03:00", "3", "2010,3,14,6.0833333333333333"},
    };
    const std::vector<std::string> site = {"--latitude", "48.2", "--longitude", "16.4"};
    std::string times = "time,beta,w\n";
    for (const Case &c : cases)
        times += std::string(c.time) + ",0.1,1.5\n";
    std::vector<std::string> args = site;
    args.insert(args.end(), {"--zone", "3"});
    ProgramRun iso = run_batch(args, times);
    ASSERT_EQ(iso.status, 0) << iso.err;
    const std::vector<CsvRow> iso_rows = parse_csv(iso.out);
    ASSERT_EQ(iso_rows.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].time);
        std::vector<std::string> zone_args = site;
        zone_args.insert(zone_args.end(), {"--zone", cases[i].zone});
        ProgramRun dated = run_batch(zone_args, "year,month,day,hour,beta,w\n" +
                                                    std::string(cases[i].date) + ",0.1,1.5\n");
        const std::vector<CsvRow> rows = parse_csv(dated.out);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(CsvRow(iso_rows[i + 1].begin() + 3, iso_rows[i + 1].end()),
                  CsvRow(rows[1].begin() + 6, rows[1].end()));
    }

    ProgramRun bad = run_batch(site, "time,beta,w\n2008-02-30T10:00,0.1,1.5\n"
                                     "2008-06-21T24:00,0.1,1.5\n2008-06-21T10:00:00.5,0.1,1.5\n"
                                     "2008-06-21,0.1,1.5\n2008-06-21T10:00Z+01:00,0.1,1.5\n"
                                     "2008-06-21T10:00+99:99,0.1,1.5\n2008-06-21T10:00:,0.1,1.5\n"
                                     "2008-06-21T10:00-(3:59,0.1,1.5\n-2008-06-21T12:00,0.1,1.5\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 7: time: \"2008-06-21T10:00+99:99\" is not a time "
                           "YYYY-MM-DDThh:mm[:ss] followed by nothing, Z, +hh:mm, -hh:mm, +hh or "
                           "-hh\n"),
              std::string::npos)
        << bad.err;
    const std::vector<CsvRow> rows = parse_csv(bad.out);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].back(), "invalid: time") << rows[i][0];
}

} // namespace

namespace {

// An aerosol optical depth at 550 nm in place of beta comes back as tau550 to float rounding,
// and one at 500 nm gives what beta = aod * 0.5^alfa2 gives; a negative or unreadable optical
// depth is reported with its own name.
TEST(BatchTable, AerosolOpticalDepthInPlaceOfBeta) {
    const char *const aods[] = {"0.05", "0.2", "0.6"};
    const char *const alfa2s[] = {"1.3", "0.7", "2.2"};
    std::string at550 = "z,aod550,alfa2,w\n", at500 = "z,aod500,alfa2,w\n",
                beta = "z,beta,alfa2,w\n";
    for (const char *aod : aods)
        for (const char *alfa2 : alfa2s) {
            const std::string rest = std::string(",") + alfa2 + ",1.5\n";
            at550 += std::string("35,") + aod + rest;
            at500 += std::string("35,") + aod + rest;
            const float b = static_cast<float>(
                std::stof(aod) * std::pow(0.5, static_cast<double>(std::stof(alfa2))));
            char text[32];
            std::snprintf(text, sizeof text, "%.9g", static_cast<double>(b));
            beta += std::string("35,") + text + rest;
        }
    at550 += "35,-0.1,1.3,1.5\n35,thick,1.3,1.5\n";
    ProgramRun r550 = run_batch({}, at550);
    EXPECT_EQ(r550.status, 1);
    EXPECT_EQ(r550.err, "clearsky-batch: line 12: aod550: \"thick\" is not a number\n");
    const std::vector<CsvRow> t550 = parse_csv(r550.out);
    ASSERT_EQ(t550.size(), 12u);
    const int tau = column_of(t550[0], "tau550"), status = column_of(t550[0], "status");
    for (std::size_t i = 1; i <= 9; ++i) {
        EXPECT_EQ(t550[i][static_cast<std::size_t>(status)], "ok");
        const float want = std::stof(t550[i][1]);
        EXPECT_NEAR(std::stof(t550[i][static_cast<std::size_t>(tau)]), want, 1.5e-6) << i;
    }
    EXPECT_EQ(t550[10][static_cast<std::size_t>(status)], "rejected: aod550 -0.100000 below 0");
    EXPECT_EQ(t550[11][static_cast<std::size_t>(status)], "invalid: aod550");

    ProgramRun r500 = run_batch({}, at500), rbeta = run_batch({}, beta);
    const std::vector<CsvRow> t500 = parse_csv(r500.out), tbeta = parse_csv(rbeta.out);
    ASSERT_EQ(t500.size(), 10u);
    ASSERT_EQ(tbeta.size(), 10u);
    for (std::size_t i = 1; i < t500.size(); ++i)
        for (std::size_t k = 3; k < t500[i].size(); ++k)
            EXPECT_EQ(t500[i][k], tbeta[i][k]) << "row " << i << " " << t500[0][k];
}

} // namespace

// clearsky-batch gives every row the same cells whatever the rows before it: a minute series
// in time order, its atmosphere holding for runs of rows, and the same rows shuffled, on one
// worker and on several.
#include "batch_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(BatchRecordOrder, ShuffledAndSortedRowsGiveTheSameCells) {
    // Two days of minute rows crossing the quarter-day steps of the Julian date; `id` names
    // each row.
    std::vector<std::string> rows;
    for (int minute = 0; minute < 2 * 1440; minute += 2) {
        const int day = 20 + minute / 1440, hm = minute % 1440;
        char line[96];
        std::snprintf(line, sizeof line, "%d,2011,6,%d,%g,%g,%g,%g", minute, day, hm / 60.0,
                      0.02 + 0.05 * (minute / 30 % 5), 0.5 + 0.4 * (minute / 22 % 4),
                      0.9 + 0.3 * (minute / 60 % 3));
        rows.push_back(line);
    }
    std::vector<std::string> shuffled = rows;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    const std::string header = "id,year,month,day,hour,beta,w,alfa1\n";
    std::string sorted_csv = header, shuffled_csv = header;
    for (const std::string &r : rows)
        sorted_csv += r + "\n";
    for (const std::string &r : shuffled)
        shuffled_csv += r + "\n";

    // The output rows by id.
    auto cells_by_id = [](const std::string &out) {
        std::map<std::string, std::string> by_id;
        std::size_t start = out.find('\n') + 1;
        while (start < out.size()) {
            const std::size_t end = out.find('\n', start);
            const std::string line = out.substr(start, end - start);
            by_id[line.substr(0, line.find(','))] = line;
            start = end + 1;
        }
        return by_id;
    };

    const std::vector<std::string> args = {"--latitude",      "37.1",  "--longitude", "-2.3",
                                           "--zone",          "1",     "--tilt",      "30",
                                           "--transposition", "perez", "--geometry"};
    std::vector<std::string> one = args;
    one.insert(one.end(), {"-j", "1"});
    const ProgramRun reference = run_batch(one, sorted_csv);
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::map<std::string, std::string> expected = cells_by_id(reference.out);
    ASSERT_EQ(expected.size(), rows.size());
    ASSERT_NE(reference.out.find(",ok\n"), std::string::npos);

    for (const char *jobs : {"1", "6"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        std::vector<std::string> a = args;
        a.insert(a.end(), {"-j", jobs});
        for (const std::string *csv : {&sorted_csv, &shuffled_csv}) {
            const ProgramRun run = run_batch(a, *csv);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(cells_by_id(run.out) == expected);
        }
    }
}

} // namespace

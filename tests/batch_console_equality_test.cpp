// The table program evaluates each row as the console program evaluates the same record:
// both built programs run the same records, and every value that the console prints (the
// zenith line and the ten results) must appear digit for digit in the table, and every record
// that the console rejects or leaves out must carry the matching status.
#include "batch_support.h"
#include "console_records.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace console_records;

std::string csv_of(const Config &c) {
    std::string text;
    for (std::size_t i = 0; i < c.columns.size(); ++i)
        text += c.columns[i] + (i + 1 < c.columns.size() ? "," : "\n");
    for (const Record &r : c.records)
        for (std::size_t i = 0; i < r.cells.size(); ++i)
            text += r.cells[i] + (i + 1 < r.cells.size() ? "," : "\n");
    return text;
}

TEST(BatchEqualsConsole, EveryValueOfEveryRecord) {
    for (const Config &c : configs()) {
        SCOPED_TRACE(c.name);
        ProgramRun batch = run_batch(c.args, csv_of(c));
        // Nothing on standard error but, for the records with values out of range, the one
        // line that counts the replaced values.
        const std::string note = "clearsky-batch: note: values out of range replaced";
        ASSERT_TRUE(batch.err.empty() ||
                    (batch.err.rfind(note, 0) == 0 && batch.err.find('\n') == batch.err.size() - 1))
            << batch.err;
        ASSERT_EQ(batch.status, 0);
        const std::vector<CsvRow> table = parse_csv(batch.out);
        ASSERT_EQ(table.size(), c.records.size() + 1);
        const CsvRow &header = table[0];
        const int status_col = column_of(header, "status");
        const int z_col = column_of(header, "z");
        ASSERT_GE(status_col, 0);
        ASSERT_GE(z_col, 0);
        const bool typed_z = z_col < static_cast<int>(c.columns.size());

        // The console's answers: a rejected record is asked again at once, so the next
        // record follows without a question.
        const std::string answers = console_answers(c, [&](std::size_t i) {
            return table[i + 1][static_cast<std::size_t>(status_col)].rfind("rejected", 0) == 0;
        });
        ProgramRun console = run_clearsky(answers);
        ASSERT_EQ(console.status, 0);
        const std::vector<ConsoleOutcome> outcomes = console_outcomes(c, console.out);
        ASSERT_EQ(outcomes.size(), c.records.size()) << console.out;

        for (std::size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i + 1));
            const Record &r = c.records[i];
            const CsvRow &row = table[i + 1];
            ASSERT_EQ(row.size(), header.size());
            const std::string &status = row[static_cast<std::size_t>(status_col)];
            if (!r.expect.empty()) {
                EXPECT_EQ(status.substr(0, r.expect.size()), r.expect);
            }
            for (std::size_t k = 0; k < c.columns.size(); ++k)
                EXPECT_EQ(row[k], r.cells[k]); // the input cells, carried unchanged

            const ConsoleOutcome &o = outcomes[i];
            switch (o.kind) {
            case ConsoleOutcome::ok:
                EXPECT_EQ(status, "ok");
                EXPECT_EQ(o.z, typed_z ? shown(answer(c, r, "z")) : row[z_col]);
                for (std::size_t v = 0; v < kValueColumns.size(); ++v)
                    EXPECT_EQ(row[static_cast<std::size_t>(column_of(header, kValueColumns[v]))],
                              o.values[v])
                        << kValueColumns[v];
                break;
            case ConsoleOutcome::rejected:
                EXPECT_EQ(status, rejected_status(o.messages, answer(c, r, "beta")));
                break;
            case ConsoleOutcome::zenith_error:
                if (typed_z) {
                    EXPECT_EQ(status, std::stof(answer(c, r, "z")) > 90 ? "sun below horizon"
                                                                        : "zenith out of range");
                } else {
                    EXPECT_TRUE(status == "sun below horizon" || status == "zenith out of range")
                        << status;
                }
                break;
            case ConsoleOutcome::unreadable:
                ADD_FAILURE() << "console output not understood";
                break;
            }
            if (o.kind != ConsoleOutcome::ok) {
                for (std::size_t k = c.columns.size(); k < row.size(); ++k)
                    if (static_cast<int>(k) != status_col) {
                        EXPECT_EQ(row[k], "") << header[k];
                    }
            }
        }
    }
}

} // namespace

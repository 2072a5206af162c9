#include "batch/evaluate.h"

#include "batch/csv_cells.h"
#include "batch/csv_input.h"
#include "batch/iso_time.h"
#include "batch/numbers.h"
#include "record/format.h"
#include "record/pipeline.h"
#include "record/results.h"
#include "record/turbidity.h"

#include <charconv>

namespace {

// A value as the console shows it.
void append_value(std::string &out, float v) {
    char text[64];
    out.append(text, format_f(text, v));
}

void append_number(std::string &out, long v) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

// The start of a message about the row that begins on `line`.
void message_head(std::string &messages, long line) {
    messages += "clearsky-batch: line ";
    append_number(messages, line);
    messages += ": ";
}

} // namespace

std::string header_line(const std::vector<std::string> &header, const Plan &plan) {
    std::string line;
    for (const std::string &name : header) {
        append_cell(line, name);
        line += ',';
    }
    if (!plan.zenith_column) {
        line += zenith_name;
        line += ',';
    }
    for (const ResultField &r : result_fields) {
        line += r.name;
        line += ',';
    }
    line += status_name;
    line += '\n';
    return line;
}

namespace {

struct RowContext {
    const Plan &plan;
    Chunk &chunk;
    std::string status;
};

void evaluate_row(void *context, const std::vector<std::string_view> &cells, long line) {
    RowContext &rc = *static_cast<RowContext *>(context);
    const Plan &plan = rc.plan;
    Chunk &chunk = rc.chunk;
    std::string &status = rc.status;
    const int values = plan.zenith_column ? kResultCount : kResultCount + 1;
    ++chunk.rows;

    const std::size_t shown_cells = cells.size() < plan.columns ? cells.size() : plan.columns;
    for (std::size_t c = 0; c < plan.columns; ++c) {
        if (c < shown_cells) append_cell(chunk.out, cells[c]);
        chunk.out += ',';
    }

    status.clear();
    bool invalid = false;
    if (cells.size() != plan.columns) {
        invalid = true;
        status = "invalid: ";
        append_number(status, static_cast<long>(cells.size()));
        status += " of ";
        append_number(status, static_cast<long>(plan.columns));
        status += " cells";
        message_head(chunk.messages, line);
        append_number(chunk.messages, static_cast<long>(cells.size()));
        chunk.messages += " cells where the header has ";
        append_number(chunk.messages, static_cast<long>(plan.columns));
        chunk.messages += "\n";
    } else {
        ms = plan.start;
        for (const CellInput &in : plan.inputs) {
            const std::string_view text = cells[in.column];
            if (parse_float(text, ms.*in.field)) continue;
            status += invalid ? "; " : "invalid: ";
            status += in.name;
            invalid = true;
            message_head(chunk.messages, line);
            chunk.messages += in.name;
            chunk.messages += ": \"";
            chunk.messages.append(text);
            chunk.messages += "\" is not a number\n";
        }
        if (plan.time_column >= 0) {
            const std::string_view text = cells[static_cast<std::size_t>(plan.time_column)];
            IsoTime t;
            if (parse_iso_time(text, t)) {
                ms.year = t.year;
                ms.month = t.month;
                ms.day = t.day;
                ms.hour = t.hour;
                if (t.has_offset) {
                    // The clock time of the zone that the offset names.
                    ms.jhour = 0;
                    ms.zone = t.offset;
                }
            } else {
                status += invalid ? "; " : "invalid: ";
                status += "time";
                invalid = true;
                message_head(chunk.messages, line);
                chunk.messages += "time: \"";
                chunk.messages.append(text);
                chunk.messages += "\" is not a time YYYY-MM-DDTHH:MM[:SS] with an optional "
                                  "Z or +HH:MM\n";
            }
        }
    }

    if (invalid) {
        ++chunk.invalid;
    } else if (plan.aod_name != nullptr && !beta_from_aod(ms.beta, plan.aod_wavelength)) {
        // The optical depth was read into beta.
        status = "rejected: ";
        append_aod_reason(status, plan.aod_name, ms.beta);
    } else {
        unsigned rejection = 0;
        const RecordOutcome outcome = run_record(rejection);
        switch (outcome) {
        case RecordOutcome::ok:
            if (!plan.zenith_column) {
                append_value(chunk.out, ms.z);
                chunk.out += ',';
            }
            for (const ResultField &r : result_fields) {
                append_value(chunk.out, ms.*r.field);
                chunk.out += ',';
            }
            chunk.out += outcome_text(outcome);
            chunk.out += '\n';
            return;
        case RecordOutcome::rejected:
            status = "rejected: ";
            append_rejection_reasons(status, rejection);
            break;
        case RecordOutcome::sun_below_horizon:
        case RecordOutcome::zenith_out_of_range:
            status = outcome_text(outcome);
            break;
        }
    }
    chunk.out.append(static_cast<std::size_t>(values), ',');
    append_cell(chunk.out, status);
    chunk.out += '\n';
}

} // namespace

void evaluate_chunk(const Plan &plan, Chunk &chunk) {
    chunk.out.reserve(chunk.raw.size() * 2 + 64 * 1024);
    RowContext context{plan, chunk, {}};
    split_rows(chunk.raw, chunk.first_line, evaluate_row, &context);
}

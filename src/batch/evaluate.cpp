#include "batch/evaluate.h"

#include "batch/csv_cells.h"
#include "batch/csv_input.h"
#include "batch/iso_time.h"
#include "batch/numbers.h"
#include "derived/derived.h"
#include "dialogue/console.h"
#include "dialogue/record_steps.h"
#include "model/model.h"
#include "site/site.h"

#include <charconv>

namespace {

enum class Outcome { ok, rejected, below_horizon, zenith_out_of_range };

// The console's steps for the record in `ms`, from the temperature step to the model, in the
// order of its record loop.
Outcome run_record(unsigned &rejection) {
    temperature_step();
    calc_precip_water();
    rejection = record_check();
    if (ms.flag2 == 1) return Outcome::rejected;
    per_record_defaults();
    eval_press();
    conv2univ_time();
    if (ms.z < 0) return Outcome::zenith_out_of_range;
    if (ms.z > 90) return Outcome::below_horizon;
    record_geometry();
    tarsilv2();
    return Outcome::ok;
}

// A value as the console shows it.
void append_value(std::string &out, float v) {
    char text[64];
    out.append(text, format_f(text, v));
}

// Appends `words` with its "%f" replaced by `v`.
void append_words(std::string &out, const char *words, float v) {
    const std::string_view w(words);
    const std::size_t at = w.find("%f");
    out.append(w.substr(0, at));
    if (at == std::string_view::npos) return;
    append_value(out, v);
    out.append(w.substr(at + 2));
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
    for (int r = plan.zenith_column ? 1 : 0; r < 12; ++r) {
        line += kResultColumns[r];
        line += r < 11 ? "," : "\n";
    }
    return line;
}

namespace {

struct RowContext {
    const Plan &plan;
    Chunk &chunk;
    std::string status;
};

void evaluate_row(RowContext &rc, const std::vector<std::string_view> &cells, long line,
                  RowFault fault) {
    const Plan &plan = rc.plan;
    Chunk &chunk = rc.chunk;
    std::string &status = rc.status;
    const int values = plan.zenith_column ? 10 : 11;
    ++chunk.rows;

    const std::size_t shown_cells = cells.size() < plan.columns ? cells.size() : plan.columns;
    for (std::size_t c = 0; c < plan.columns; ++c) {
        if (c < shown_cells) append_cell(chunk.out, cells[c]);
        chunk.out += ',';
    }

    status.clear();
    bool invalid = false;
    if (fault != RowFault::none) {
        invalid = true;
        status = "invalid: ";
        status += fault_status(fault);
        message_head(chunk.messages, line);
        chunk.messages += fault_reason(fault);
        chunk.messages += "; the row is taken as its first line\n";
    } else if (cells.size() != plan.columns) {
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
    } else {
        unsigned rejection = 0;
        switch (run_record(rejection)) {
        case Outcome::ok:
            if (!plan.zenith_column) {
                append_value(chunk.out, ms.z);
                chunk.out += ',';
            }
            for (float v : {ms.tau550, ms.taua, ms.DNI, ms.Dif, ms.Glo, ms.blum, ms.dlum, ms.bpar,
                            ms.dpar, ms.gpar}) {
                append_value(chunk.out, v);
                chunk.out += ',';
            }
            chunk.out += "ok\n";
            return;
        case Outcome::rejected:
            status = "rejected: ";
            for (int i = 0; i < kRejectionLines; ++i) {
                const RejectionLine &l = rejection_lines[i];
                if ((rejection & (1u << i)) == 0 || l.words == nullptr) continue;
                if (status.size() > 10) status += "; ";
                append_words(status, l.words, ms.*l.word_value);
            }
            break;
        case Outcome::below_horizon:
            status = "sun below horizon";
            break;
        case Outcome::zenith_out_of_range:
            status = "zenith out of range";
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
    split_rows(chunk, [&context](const std::vector<std::string_view> &cells, long line,
                                 RowFault fault) { evaluate_row(context, cells, line, fault); });
}

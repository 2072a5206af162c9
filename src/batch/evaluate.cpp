#include "batch/evaluate.h"

#include "batch/csv_cells.h"
#include "batch/csv_input.h"
#include "batch/iso_time.h"
#include "batch/numbers.h"
#include "pipeline/evaluate_record.h"
#include "pipeline/geometry.h"
#include "pipeline/pipeline.h"
#include "record/format.h"
#include "record/results.h"
#include "record/turbidity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace clearsky::detail {

namespace {

// The output lines of a chunk, written through a cursor into the chunk's buffer. Each step
// asks for room for the most it may write and then writes without further checks; the
// buffer's length is set to what was written when the chunk is done.
class Output {
  public:
    explicit Output(TextBuffer &s) : s_(s), n_(s.size()) {}
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    ~Output() { s_.set_size(n_); }

    // Where the next `bytes` bytes at most may be written.
    char *room(std::size_t bytes) {
        if (s_.capacity() - n_ < bytes) {
            s_.set_size(n_); // the bytes written are kept when the buffer grows
            s_.reserve(std::max(2 * s_.capacity(), n_ + bytes));
        }
        return s_.data() + n_;
    }
    // Takes the bytes up to `end`, which lies within the room last asked for.
    void wrote(const char *end) { n_ = static_cast<std::size_t>(end - s_.data()); }

  private:
    TextBuffer &s_;
    std::size_t n_;
};

// Room that one value takes at most (a sign, 39 digits, the point and nine decimals, and the
// terminating null that the formatter may write).
constexpr std::size_t kValueRoom = 64;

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
    if (plan.geometry) {
        for (const GeometryField &g : geometry_fields) {
            line += g.name;
            line += ',';
        }
    }
    if (plan.plane) {
        for (const GeometryField &g : plane_fields) {
            line += g.name;
            line += ',';
        }
    }
    if (plan.typical_columns) {
        for (int k = 0; k < kTypicalColumns; ++k) {
            if (!(plan.typical_shown >> k & 1u)) continue;
            line += typical_column_names[k];
            line += ',';
        }
    }
    line += status_name;
    if (plan.replaced_column) {
        line += ',';
        line += replaced_name;
    }
    line += '\n';
    return line;
}

namespace {

// What evaluating the rows of one chunk needs; the counts are stored in the chunk at its end.
struct RowContext {
    const Plan &plan;
    std::string_view raw; // the chunk's rows as read, of which most cells are views
    Output out;
    std::string &messages;
    long line = 0;      // line on which the current row begins
    std::string status; // the status cell of a row that is not ok
    std::size_t rows = 0, invalid = 0;
    ModelState &ms; // the record the rows are evaluated on
    ReplacedCount replaced;
    std::uint32_t row_replaced = 0; // the inputs that a rule replaced in the current row
    // The row's values as read: the number cells (by plan.inputs), the date and clock time,
    // and the plane.
    std::vector<float> values;
    IsoTime time;
    PlaneValues plane;
    Evaluation e; // what the evaluation of the row returned
};

// Writes the row's first plan.columns cells back as they were read, each followed by a comma
// (an empty cell for each one missing).
void write_input_cells(RowContext &rc, const std::vector<std::string_view> &cells) {
    const std::size_t columns = rc.plan.columns;
    const std::size_t shown = cells.size() < columns ? cells.size() : columns;
    if (shown > 0 && cells[0].data() >= rc.raw.data() &&
        cells[0].data() < rc.raw.data() + rc.raw.size()) {
        // Cells that are views of the chunk's rows were split at commas and hold no comma,
        // quote or line end, so that none is quoted: the row's bytes from the first shown cell
        // to the end of the last are those cells with their commas.
        const char *const from = cells[0].data();
        const std::size_t n =
            static_cast<std::size_t>(cells[shown - 1].data() + cells[shown - 1].size() - from);
        char *p = rc.out.room(n + 1 + columns - shown);
        std::memcpy(p, from, n);
        p += n;
        for (std::size_t c = shown; c <= columns; ++c)
            *p++ = ',';
        rc.out.wrote(p);
        return;
    }
    for (std::size_t c = 0; c < shown; ++c) {
        char *p = rc.out.room(cell_room(cells[c]) + 1);
        p = put_cell(p, cells[c]);
        *p++ = ',';
        rc.out.wrote(p);
    }
    char *p = rc.out.room(columns - shown);
    for (std::size_t c = shown; c < columns; ++c)
        *p++ = ',';
    rc.out.wrote(p);
}

// Adds `what` to the status of an invalid row.
void add_invalid(RowContext &rc, std::string_view what) {
    rc.status += rc.status.empty() ? "invalid: " : "; ";
    rc.status += what;
}

void count_mismatch(RowContext &rc, std::size_t cells) {
    const std::size_t columns = rc.plan.columns;
    rc.status = "invalid: ";
    append_number(rc.status, static_cast<long>(cells));
    rc.status += " of ";
    append_number(rc.status, static_cast<long>(columns));
    rc.status += " cells";
    message_head(rc.messages, rc.line);
    append_number(rc.messages, static_cast<long>(cells));
    rc.messages += " cells where the header has ";
    append_number(rc.messages, static_cast<long>(columns));
    rc.messages += "\n";
}

// Reads the number cells into the record; each one that is not a number is named in the status
// and in a message.
void read_numbers(RowContext &rc, const std::vector<std::string_view> &cells) {
    for (std::size_t k = 0; k < rc.plan.inputs.size(); ++k) {
        const CellInput &in = rc.plan.inputs[k];
        const std::string_view text = cells[in.column];
        if (parse_float(text, rc.values[k])) continue;
        add_invalid(rc, in.name);
        message_head(rc.messages, rc.line);
        rc.messages += in.name;
        rc.messages += ": \"";
        rc.messages.append(text);
        rc.messages += "\" is not a number\n";
    }
}

// Reads the time cell, when there is one, into the date and clock time of the record (and, for
// a time with an offset, the zone it names).
void read_time(RowContext &rc, const std::vector<std::string_view> &cells) {
    if (rc.plan.time_column < 0) return;
    const std::string_view text = cells[static_cast<std::size_t>(rc.plan.time_column)];
    if (parse_iso_time(text, rc.time)) return;
    add_invalid(rc, "time");
    message_head(rc.messages, rc.line);
    rc.messages += "time: \"";
    rc.messages.append(text);
    rc.messages += "\" is not a time YYYY-MM-DDThh:mm[:ss] followed by nothing, Z, +hh:mm, -hh:mm, "
                   "+hh or -hh\n";
}

// Ends a row: with --replaced, the cell naming the inputs that a rule replaced, then the line
// end.
char *end_row(RowContext &rc, char *p) {
    if (rc.plan.replaced_column) {
        *p++ = ',';
        std::string names;
        append_replaced_names(names, rc.row_replaced);
        std::memcpy(p, names.data(), names.size());
        p += names.size();
    }
    *p++ = '\n';
    return p;
}

// Room that end_row takes: a comma, the names of every input with blanks, the line end.
constexpr std::size_t kEndRoom = 2 + replaced_input::COUNT * 10;

// Reads the row's plane cells, when the plane is given per row.
void read_plane(RowContext &rc, const std::vector<std::string_view> &cells) {
    const Plan &plan = rc.plan;
    rc.plane.tilt = plan.tilt;
    rc.plane.surface_azimuth = plan.surface_azimuth;
    const std::pair<long, float *> columns[] = {
        {plan.tilt_column, &rc.plane.tilt},
        {plan.surface_azimuth_column, &rc.plane.surface_azimuth}};
    for (const auto &[column, value] : columns) {
        if (column < 0) continue;
        const std::string_view text = cells[static_cast<std::size_t>(column)];
        if (parse_float(text, *value)) continue;
        const char *name = value == &rc.plane.tilt ? "tilt" : "surface_azimuth";
        add_invalid(rc, name);
        message_head(rc.messages, rc.line);
        rc.messages += name;
        rc.messages += ": \"";
        rc.messages.append(text);
        rc.messages += "\" is not a number\n";
    }
}

// Room that the geometry and plane cells of a row take at most.
std::size_t geometry_room(const Plan &plan) {
    return ((plan.geometry ? kGeometryCount : 0) + (plan.plane ? kPlaneCount : 0) +
            typical_cells(plan)) *
           (kValueRoom + 1);
}

// Writes the cells of the typical values that the row took, with --typical-columns (an
// empty cell for each one not known), each followed by a comma.
char *put_typical(const RowContext &rc, char *p) {
    const Plan &plan = rc.plan;
    if (!plan.typical_columns) return p;
    const TypicalValues &t = rc.e.typical_values;
    const float v[kTypicalColumns] = {t.uo, t.aod550, t.alpha, t.w, t.p, t.rog};
    for (int k = 0; k < kTypicalColumns; ++k) {
        if (!(plan.typical_shown >> k & 1u)) continue;
        if (rc.e.typical != 0 && !std::isnan(v[k])) p += format_f(p, v[k]);
        *p++ = ',';
    }
    return p;
}

// Writes the geometry and plane cells of a row evaluated with `outcome` (a value that is not
// known is an empty cell), each followed by a comma.
char *put_geometry(const RowContext &rc, char *p) {
    const Plan &plan = rc.plan;
    float v[kGeometryCount + kPlaneCount];
    int n = 0;
    if (plan.geometry) {
        geometry_values(rc.e.geometry, v);
        n = kGeometryCount;
    }
    if (plan.plane) {
        plane_values(rc.e.plane, v + n);
        n += kPlaneCount;
    }
    for (int k = 0; k < n; ++k) {
        if (!std::isnan(v[k])) p += format_number(p, v[k], plan.digits);
        *p++ = ',';
    }
    return plan.typical_columns ? put_typical(rc, p) : p;
}

// Writes the result cells of a row evaluated to the end (the zenith angle first when the input
// has no zenith column), and its status.
void write_results(RowContext &rc) {
    const ModelState &ms = rc.ms;
    char *p =
        rc.out.room((kResultCount + 1) * (kValueRoom + 1) + geometry_room(rc.plan) + 2 + kEndRoom);
    if (!rc.plan.zenith_column) {
        p += format_number(p, ms.z, rc.plan.digits);
        *p++ = ',';
    }
    for (const ResultField &r : result_fields) {
        p += format_number(p, ms.*r.field, rc.plan.digits);
        *p++ = ',';
    }
    p = put_geometry(rc, p);
    const char *const ok = outcome_text(RecordOutcome::ok);
    const std::size_t n = std::strlen(ok);
    std::memcpy(p, ok, n);
    rc.out.wrote(end_row(rc, p + n));
}

// The number of geometry and plane cells of a row.
std::size_t geometry_cells(const Plan &plan) {
    return (plan.geometry ? kGeometryCount : 0) + (plan.plane ? kPlaneCount : 0);
}

// Writes the empty value cells, the typical values taken, and the status of a row that has no
// results.
void write_no_results(RowContext &rc) {
    const std::size_t values =
        (rc.plan.zenith_column ? kResultCount : kResultCount + 1) + geometry_cells(rc.plan);
    char *p = rc.out.room(values + typical_cells(rc.plan) * (kValueRoom + 1) +
                          cell_room(rc.status) + kEndRoom);
    std::memset(p, ',', values);
    p = put_typical(rc, p + values);
    p = put_cell(p, rc.status);
    rc.out.wrote(end_row(rc, p));
}

// Writes the cells and the status of a row whose sun stands outside 0 to 90 deg: its zenith
// angle (when the input has no zenith column: the geometry columns show it with the sun's
// place), empty model values, and the geometry that is known.
void write_sun_outside(RowContext &rc) {
    char *p = rc.out.room(kValueRoom + 1 + kResultCount + geometry_room(rc.plan) +
                          cell_room(rc.status) + kEndRoom);
    if (!rc.plan.zenith_column) {
        p += format_number(p, rc.ms.z, rc.plan.digits);
        *p++ = ',';
    }
    std::memset(p, ',', kResultCount);
    p = put_geometry(rc, p + kResultCount);
    p = put_cell(p, rc.status);
    rc.out.wrote(end_row(rc, p));
}

// One row: its cells written back, then read into the record and evaluated as the console
// evaluates a record, then the results or the reason why there are none.
void evaluate_row(RowContext &rc, const std::vector<std::string_view> &cells, long line,
                  RowFault fault) {
    ModelState &ms = rc.ms;
    ++rc.rows;
    rc.line = line;
    rc.status.clear();
    rc.row_replaced = 0;
    rc.e.typical = 0;
    write_input_cells(rc, cells);

    if (fault != RowFault::none) {
        rc.status = "invalid: ";
        rc.status += fault_status(fault);
        message_head(rc.messages, rc.line);
        rc.messages += fault_reason(fault);
        rc.messages += "; the row is taken as its first line\n";
    } else if (cells.size() != rc.plan.columns) {
        count_mismatch(rc, cells.size());
    } else {
        read_numbers(rc, cells);
        read_time(rc, cells);
        if (rc.plan.plane) read_plane(rc, cells);
    }
    if (!rc.status.empty()) {
        ++rc.invalid;
        write_no_results(rc);
        return;
    }

    const Plan &plan = rc.plan;
    RecordSource source;
    if (plan.plane) source.plane = &rc.plane;
    const bool timed = plan.time_column >= 0;
    if (timed && rc.time.has_offset) {
        source.has_offset = true;
        source.offset = rc.time.offset;
    }
    evaluate_record(
        ms, plan.setup, source,
        [&rc, &plan, timed](ModelState &m) {
            for (std::size_t k = 0; k < plan.inputs.size(); ++k)
                m.*plan.inputs[k].field = rc.values[k];
            if (timed) {
                m.year = rc.time.year;
                m.month = rc.time.month;
                m.day = rc.time.day;
                m.hour = rc.time.hour;
            }
        },
        rc.e);
    const RecordOutcome outcome = rc.e.outcome;
    if (outcome != RecordOutcome::invalid_plane) {
        rc.row_replaced = rc.e.replaced;
        rc.replaced.add(rc.e.replaced);
    }
    switch (outcome) {
    case RecordOutcome::ok:
        write_results(rc);
        return;
    case RecordOutcome::rejected:
    case RecordOutcome::invalid_plane:
        rc.status = outcome_text(outcome);
        rc.status += ": ";
        rc.status += rc.e.reasons;
        break;
    case RecordOutcome::sun_below_horizon:
    case RecordOutcome::zenith_out_of_range:
        rc.status = outcome_text(outcome);
        if (geometry_cells(rc.plan) > 0 || rc.plan.typical_columns) {
            write_sun_outside(rc);
            return;
        }
        break;
    }
    write_no_results(rc);
}

} // namespace

void evaluate_chunk(const Plan &plan, Chunk &chunk) {
    // Room for the rows as they were read; the buffer grows to the chunk's output once and keeps
    // that size when the chunk is used again.
    chunk.out.reserve(chunk.raw.size() * 2 + 4096);
    ModelState ms;
    RowContext context{plan,
                       chunk.raw,
                       Output(chunk.out),
                       chunk.messages,
                       0,
                       {},
                       0,
                       0,
                       ms,
                       {},
                       0,
                       std::vector<float>(plan.inputs.size()),
                       {},
                       {},
                       {}};
    split_rows(chunk, [&context](const std::vector<std::string_view> &cells, long line,
                                 RowFault fault) { evaluate_row(context, cells, line, fault); });
    chunk.rows += context.rows;
    chunk.invalid += context.invalid;
    chunk.replaced.add(context.replaced);
}

} // namespace clearsky::detail

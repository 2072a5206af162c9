// libFuzzer target for the table program's reading of its input. Each input is a table; besides
// the sanitizers' checks:
//
// - the rows read by CsvInput and split_rows, with chunks of 1, 3 and 1024 line ends, are the
//   rows of a reference reader written here from the rules of the manual page (strict RFC
//   4180 rows; a row that breaks them is a fault row taken as its first line), the same cells
//   on the same lines;
// - the input after one of a few header rows is evaluated as the program evaluates it, with
//   chunks of 1, 3 and 1024: the output lines and messages are the same, and there is one
//   output row for each row of the reference reader;
// - every cell that both the table's number reader (parse_float) and the console's reader
//   (read_number, as fscanf "%f") read whole gives the same bits in both;
// - every cell is read by parse_iso_time exactly when a reference of the time grammar
//   reads it, and to the same values.
#include "batch/csv_input.h"
#include "batch/evaluate.h"
#include "batch/iso_time.h"
#include "batch/numbers.h"
#include "batch/plan.h"
#include "dialogue/console.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace clearsky::detail;

namespace {

#define NOT_COVERED __attribute__((no_sanitize("coverage")))

[[noreturn]] void fail(const char *what, std::string_view detail) {
    std::fprintf(stderr, "%s: \"", what);
    for (const char c : detail)
        std::fprintf(stderr, (c >= 32 && c < 127) ? "%c" : "\\x%02x",
                     static_cast<unsigned char>(c));
    std::fprintf(stderr, "\"\n");
    __builtin_trap();
}

struct Row {
    long line;
    RowFault fault;
    std::vector<std::string> cells;
    bool operator==(const Row &o) const {
        return line == o.line && fault == o.fault && cells == o.cells;
    }
};

// The reference reader: the whole text in memory, one row at a time from its first byte.
NOT_COVERED std::vector<Row> reference_rows(std::string_view text) {
    std::vector<Row> rows;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    const std::size_t n = text.size();
    std::size_t at = 0;
    long line = 1;
    auto is_end = [](char c) { return c == '\n' || c == '\r'; };
    while (at < n) {
        Row row{line, RowFault::none, {}};
        std::size_t i = at;
        long feeds = 0;
        bool bad = false, any = false;
        std::string cell;
        for (;;) { // one cell per pass
            if (i < n && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n) {
                        bad = true; // open at the end of the input
                        break;
                    }
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            cell += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n') ++feeds;
                    cell += text[i++];
                }
                if (!bad && i < n && text[i] != ',' && !is_end(text[i])) bad = true;
                any = true;
            } else {
                while (i < n && text[i] != ',' && !is_end(text[i]) && text[i] != '"')
                    cell += text[i++];
                if (i < n && text[i] == '"') bad = true;
                if (!cell.empty()) any = true;
            }
            if (bad) break;
            if (i < n && text[i] == ',') {
                any = true;
                row.cells.push_back(cell);
                cell.clear();
                ++i;
                continue;
            }
            row.cells.push_back(cell);
            break;
        }
        const std::size_t length = i - at; // bytes before the line end (or the fault)
        if (length > CsvInput::kMaxRowBytes) {
            row.fault = RowFault::length;
        } else if (bad) {
            row.fault = RowFault::quotes;
        }
        if (row.fault != RowFault::none) {
            row.cells.clear();
            std::size_t e = at;
            while (e < n && !is_end(text[e]))
                ++e;
            if (e < n && text[e] == '\n') ++line;
            at = e < n ? e + 1 : n;
            rows.push_back(row);
            continue;
        }
        if (i < n && text[i] == '\n') ++feeds;
        at = i < n ? i + 1 : n;
        line += feeds;
        if (any) rows.push_back(row); // a blank line is no row
    }
    return rows;
}

// A descriptor reading `text` from its start.
NOT_COVERED int text_fd(std::string_view text) {
    static int fd = -1;
    if (fd < 0) fd = memfd_create("table", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    return fd;
}

std::vector<Row> rows_read(std::string_view text, std::size_t rows_per_chunk) {
    std::vector<Row> rows;
    CsvInput in(text_fd(text), rows_per_chunk);
    Chunk chunk;
    while (in.next_chunk(chunk))
        split_rows(chunk, [&](const std::vector<std::string_view> &cells, long line,
                              RowFault fault) {
            rows.push_back(Row{line, fault, std::vector<std::string>(cells.begin(), cells.end())});
        });
    return rows;
}

struct Evaluated {
    std::string out, messages;
    std::size_t rows = 0, invalid = 0;
};

Evaluated evaluate(std::string_view table, const Plan &plan, std::size_t rows_per_chunk) {
    Evaluated e;
    CsvInput in(text_fd(table), rows_per_chunk);
    std::vector<std::string> header;
    if (!in.read_header(header)) fail("the header row is not read", table);
    Chunk chunk;
    while (in.next_chunk(chunk)) {
        evaluate_chunk(plan, chunk);
        e.out.append(chunk.out.data(), chunk.out.size());
        e.messages += chunk.messages;
        e.rows += chunk.rows;
        e.invalid += chunk.invalid;
    }
    return e;
}

// Output rows: line feeds outside quotes (the output quotes every cell that holds one).
NOT_COVERED std::size_t output_rows(const std::string &out) {
    std::size_t rows = 0;
    bool quoted = false;
    for (const char c : out) {
        if (c == '"') quoted = !quoted;
        if (c == '\n' && !quoted) ++rows;
    }
    return rows;
}

// The console's reading of `cell` as a typed answer; true when it reads a number and
// nothing but white space is left.
NOT_COVERED bool console_reads(const std::string &cell, float &value) {
    if (cell.empty()) return false;
    FILE *f = fmemopen(const_cast<char *>(cell.data()), cell.size(), "r");
    if (f == nullptr) std::abort();
    float v = 0;
    bool whole = read_number(f, v) == 1;
    for (int c; whole && (c = std::fgetc(f)) != EOF;)
        whole = c == ' ' || c == '\t';
    std::fclose(f);
    if (whole) value = v;
    return whole;
}

NOT_COVERED void check_number(const std::string &cell) {
    // The console reads a line at a time: a cell with a line end is not one answer.
    if (cell.find_first_of("\n\r\v\f") != std::string::npos) return;
    float batch = 0, console = 0;
    if (!parse_float(cell, batch) || !console_reads(cell, console)) return;
    if (std::memcmp(&batch, &console, sizeof batch) != 0) fail("numbers differ", cell);
}

// The grammar of a time cell, written out on its own: blanks and tabs around it; a year of 1
// to 4 digits without a sign, a month and day of 1 or 2 digits, each after an optional sign; "T";
// hours, minutes and (after a colon) whole seconds of 1 or 2 digits; then nothing, "Z", or a sign
// with 1 or 2 digits of hours and optionally ":" and 2 digits of minutes. A date of the calendar,
// hours 00-23, minutes and seconds 00-59, offset hours 00-23 and minutes 00-59.
struct RefTime {
    int year, month, day, seconds; // seconds of the clock time
    bool has_offset;
    int offset_minutes;
};

NOT_COVERED bool reference_time(std::string_view s, RefTime &t) {
    s = trim_blanks(s);
    std::size_t at = 0;
    auto is_digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    // `lo` to `hi` digits at `at`, after a sign when `sign` allows one.
    auto number = [&](std::size_t lo, std::size_t hi, bool sign, int &v) {
        bool minus = false;
        if (sign && at < s.size() && (s[at] == '+' || s[at] == '-')) minus = s[at++] == '-';
        std::size_t k = 0;
        v = 0;
        while (k < hi && is_digit(at + k))
            v = v * 10 + (s[at + k++] - '0');
        if (k < lo) return false;
        at += k;
        if (minus) v = -v;
        return true;
    };
    auto sep = [&](char c) { return at < s.size() && s[at] == c ? (++at, true) : false; };
    int hour, minute, second = 0;
    if (!number(1, 4, false, t.year) || !sep('-') || !number(1, 2, true, t.month) || !sep('-') ||
        !number(1, 2, true, t.day) || !sep('T') || !number(1, 2, false, hour) || !sep(':') ||
        !number(1, 2, false, minute))
        return false;
    if (sep(':') && !number(1, 2, false, second)) return false;
    t.has_offset = false;
    t.offset_minutes = 0;
    if (sep('Z')) {
        t.has_offset = true;
    } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
        const bool east = s[at++] == '+';
        int oh = 0, om = 0;
        if (!number(1, 2, false, oh)) return false;
        if (sep(':') && !number(2, 2, false, om)) return false;
        if (oh > 23 || om > 59) return false;
        t.has_offset = true;
        t.offset_minutes = (east ? 1 : -1) * (oh * 60 + om);
    }
    if (at != s.size()) return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The proleptic Gregorian calendar, year 0 and negative years included.
    const int y = t.year;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > days[t.month - 1] + (t.month == 2 && leap ? 1 : 0) || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    t.seconds = hour * 3600 + minute * 60 + second;
    return true;
}

NOT_COVERED void check_time(const std::string &cell) {
    IsoTime got;
    RefTime want{};
    const bool read = parse_iso_time(cell, got);
    const bool valid = reference_time(cell, want);
    if (read && !valid) fail("a time read that is not valid", cell);
    if (valid && !read) fail("a valid time not read", cell);
    if (!read) return;
    const float hour = static_cast<float>(want.seconds / 3600.0);
    const float offset = static_cast<float>(want.offset_minutes / 60.0);
    if (got.year != static_cast<float>(want.year) || got.month != static_cast<float>(want.month) ||
        got.day != static_cast<float>(want.day) || std::memcmp(&got.hour, &hour, 4) != 0 ||
        got.has_offset != want.has_offset || std::memcmp(&got.offset, &offset, 4) != 0)
        fail("a time read to other values", cell);
}

const char *const kHeaders[] = {
    "z,beta,w,note\n",
    "time,beta,t,rh,p,note\n",
    "year,month,day,hour,beta,w,uo\n",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    // The rows, whatever the chunks.
    const std::vector<Row> want = reference_rows(text);
    for (const std::size_t rows_per_chunk : {1024, 1, 3})
        if (rows_read(text, rows_per_chunk) != want)
            fail(rows_per_chunk == 1024 ? "rows differ from the reference"
                                        : "rows differ with small chunks",
                 text);

    for (const Row &row : want)
        for (const std::string &cell : row.cells) {
            check_number(cell);
            check_time(cell);
        }

    // The input as the rows of a table under one of the headers.
    if (size == 0) return 0;
    // The same rows under each header: the first byte chooses it, the others are the rows.
    const std::string body(text.substr(1));
    const std::size_t which = data[0] % 3;
    const std::string table = std::string(kHeaders[which]) + body;
    std::vector<std::string> header;
    CsvInput head(text_fd(table), 1024);
    if (!head.read_header(header)) fail("the header row is not read", table);
    Plan plan;
    std::string error;
    Settings settings;
    if (!make_plan(header, settings, plan, error)) fail(error.c_str(), table);
    const std::size_t rows = reference_rows(table).size() - 1;
    const Evaluated a = evaluate(table, plan, 1024);
    if (a.rows != rows || output_rows(a.out) != rows) fail("not one output row per row", table);
    for (const std::size_t rows_per_chunk : {1, 3}) {
        const Evaluated b = evaluate(table, plan, rows_per_chunk);
        if (b.out != a.out || b.messages != a.messages || b.invalid != a.invalid)
            fail("the output depends on the chunks", table);
    }
    return 0;
}

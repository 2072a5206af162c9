// Running the table program and reading its CSV output in tests.
#pragma once

#include "record/results.h"
#include "run_program.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Defined in a build with AddressSanitizer, whose shadow memory needs more address space than
// the tests of memory limits leave.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_SANITIZER 1
#endif
#endif

#ifdef CLEARSKY_BATCH_BIN
// clearsky-batch with `args` and `input` on standard input.
inline ProgramRun run_batch(const std::vector<std::string> &args, const std::string &input,
                            const std::string &dir = "") {
    return run_program(CLEARSKY_BATCH_BIN, args, input, dir, 120);
}
#endif

using CsvRow = std::vector<std::string>;

// Reads an RFC 4180 text (quoted cells with doubled quotes, line feeds in quotes), one row
// per line; written here rather than taken from the program so that it checks the output.
inline std::vector<CsvRow> parse_csv(const std::string &text) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string cell;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
            any = true;
        } else if (c == '\n') {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// The column of `name` in a header row, or -1.
inline int column_of(const CsvRow &header, const std::string &name) {
    for (std::size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return static_cast<int>(i);
    return -1;
}

// A typed answer as the console stores and shows it: read as "%f" reads it, shown as "%f".
inline std::string shown(const std::string &answer) {
    float v = 0;
    std::sscanf(answer.c_str(), "%f", &v);
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
    return text;
}

// The names of the ten result columns, in their order.
inline const std::vector<std::string> kValueColumns = [] {
    std::vector<std::string> names;
    for (const clearsky::detail::ResultField &r : clearsky::detail::result_fields)
        names.push_back(r.name);
    return names;
}();

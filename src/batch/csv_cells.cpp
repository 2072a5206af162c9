#include "batch/csv_cells.h"

#include <csv.h>

namespace {
bool needs_quotes(std::string_view cell) {
    for (const char c : cell)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}
} // namespace

void append_cell(std::string &out, std::string_view cell) {
    if (!needs_quotes(cell)) {
        out.append(cell);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + 2 * cell.size() + 2);
    const std::size_t n = csv_write(&out[at], out.size() - at, cell.data(), cell.size());
    out.resize(at + n);
}

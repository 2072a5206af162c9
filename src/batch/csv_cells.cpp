#include "batch/csv_cells.h"

#include <csv.h>

void append_cell(std::string &out, std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(cell);
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + 2 * cell.size() + 2);
    const std::size_t n = csv_write(&out[at], out.size() - at, cell.data(), cell.size());
    out.resize(at + n);
}

#include "batch/csv_cells.h"

#include <csv.h>

namespace clearsky::detail {

char *put_cell(char *dst, std::string_view cell) {
    // Copied as it stands until a byte shows that it must be quoted.
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return dst - i + csv_write(dst - i, cell_room(cell), cell.data(), cell.size());
        *dst++ = c;
    }
    return dst;
}

void append_cell(std::string &out, std::string_view cell) {
    const std::size_t at = out.size();
    out.resize(at + cell_room(cell));
    out.resize(static_cast<std::size_t>(put_cell(&out[at], cell) - out.data()));
}

} // namespace clearsky::detail

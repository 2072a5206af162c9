// Writing cells of an RFC 4180 table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace clearsky::detail {

// The most bytes that `cell` takes as one CSV cell: quoted, with every byte a doubled quote.
constexpr std::size_t cell_room(std::string_view cell) {
    return 2 * cell.size() + 2;
}

// Writes `cell` at `dst` as one CSV cell: as it stands, or quoted (with doubled quotes) when it
// holds a comma, a quote or a line end. `dst` must have room for cell_room(cell) bytes; returns
// the end of what was written.
char *put_cell(char *dst, std::string_view cell);

// Appends `cell` to `out` as put_cell writes it.
void append_cell(std::string &out, std::string_view cell);

} // namespace clearsky::detail

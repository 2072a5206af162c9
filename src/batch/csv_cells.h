// Writing cells of an RFC 4180 table.
#pragma once

#include <string>
#include <string_view>

// Appends `cell` to `out` as one CSV cell: as it stands, or quoted (with doubled quotes) when
// it holds a comma, a quote or a line end.
void append_cell(std::string &out, std::string_view cell);

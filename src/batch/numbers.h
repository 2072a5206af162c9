// Numbers in the cells and options of a table run.
#pragma once

#include <string_view>

namespace clearsky::detail {

// `text` without the blanks and tabs around it.
std::string_view trim_blanks(std::string_view text);

// Reads `text` as one decimal number (blanks around it allowed, a sign, an exponent, "inf" or
// "nan"), rounded to single precision as the console rounds a typed answer. Returns false,
// leaving `value` alone, when the text is empty or anything but that number.
bool parse_float(std::string_view text, float &value);

// The same in double precision.
bool parse_double(std::string_view text, double &value);

} // namespace clearsky::detail

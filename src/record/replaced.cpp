/*
 * Turns a mask of replaced inputs into words: bit k selects entry k of the name table, so the
 * table's order must follow the bit numbers.
 */
#include "record/replaced.h"

namespace clearsky::detail {

const char *const replaced_input_names[replaced_input::COUNT] = {
    // clang-format off
    "z", "year", "month", "day", "hour", "uo", "beta", "alfa1", "alfa2", "pi01", "pi02", "t",
    "rh", "w", "p", "rog",
    "latitude", "longitude", "elevation", "zone", "no2",
    // clang-format on
};

// Mask 5 (bits 0 and 2) appends "z month"; a zero mask appends nothing.
void append_replaced_names(std::string &out, std::uint32_t bits) {
    bool first = true;
    for (unsigned k = 0; k < replaced_input::COUNT; ++k) {
        if ((bits >> k & 1u) == 0) continue;
        if (!first) out += ' ';
        first = false;
        out += replaced_input_names[k];
    }
}

} // namespace clearsky::detail

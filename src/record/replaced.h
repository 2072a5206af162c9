// The inputs that a rule replaced: each rule that puts a default or a limit in place of a value
// out of its range also sets the value's bit in ModelState::replaced, so that a client can
// tell a computed value from one computed from something else. The console prints nothing of
// it.
#pragma once

#include "record/inputs.h"
#include "record/model_state.h"

#include <cstdint>
#include <string>

namespace clearsky::detail {

namespace replaced_input {
// The bits: the record's fields by their place in the input table (record_input::Index), then
// the run's values.
enum Bit : unsigned {
    LATIT = record_input::N, // site latitude [deg]
    LONGIT,                  // site longitude [deg]
    ALTIT,                   // site elevation [km]
    ZONE,                    // time zone [h]
    UN,                      // reduced NO2 vertical pathlength [atm-cm]
    COUNT
};
} // namespace replaced_input

// The name of each bit: the input table's names of the record's fields, then "latitude",
// "longitude", "elevation", "zone" and "no2" (the table program's options).
extern const char *const replaced_input_names[replaced_input::COUNT];

// The names of the bits set in `bits`, separated by blanks, appended to `out`.
void append_replaced_names(std::string &out, std::uint32_t bits);

// Puts `value` in place of `field` of `ms` and records that input `bit` was replaced, unless
// the value stays the same (a beta of 1.1 in single precision lies above the double 1.1 and
// is replaced by itself).
inline void replace_input(ModelState &ms, float &field, float value, unsigned bit) {
    if (field != value) ms.replaced |= std::uint32_t{1} << bit;
    field = value;
}

} // namespace clearsky::detail

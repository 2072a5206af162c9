// The values of one record: every field that a record may give, with its unit, the default it
// takes when a run gives it no value, and the console's standard prompt text.
#pragma once

#include "record/model_state.h"

struct InputField {
    const char *name;            // column and --set name of the table program
    float ModelState::*field;    // where the record's value goes
    float ModelState::*fallback; // default when no value is given; null: none (see p)
    const char *unit;            // unit of the value, "" for none
    const char *prompt;          // the console's standard prompt text (0xB5 is the micro sign)
};

namespace record_input {
// The fields, in the order of the table below.
enum Index { Z, YEAR, MONTH, DAY, HOUR, UO, BETA, ALFA1, ALFA2, PI01, PI02, T, RH, W, P, ROG, N };
} // namespace record_input

extern const InputField input_fields[record_input::N];

// The fields asked with every record of a run that derives the sun's position from the date
// (`derive_sun`) or reads the zenith angle, and that derives the precipitable water from t and
// rh (`derive_water`) or reads w, with a typed pressure, aerosol and albedo, in the order the
// console asks them. Writes their indices to `out` and returns their number.
int asked_inputs(bool derive_sun, bool derive_water, int out[record_input::N]);

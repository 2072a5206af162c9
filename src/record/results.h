// The results of a record: what every client reports, in the order it reports them.
#pragma once

#include "record/model_state.h"

namespace clearsky::detail {

struct ResultField {
    const char *name;         // column of the table program, member of the library's Result
    const char *format;       // the console's report line, "%f" for the value
    float ModelState::*field; // where the model leaves the value
    const char *unit;         // unit of the value, "" for none
};

// The ten results, in the order of the report.
constexpr int kResultCount = 10;
extern const ResultField result_fields[kResultCount];

// The zenith angle that precedes the report on the console, and its column name.
extern const char zenith_line[]; // "\nz:  ...  %f\n", the value in the 40th column
extern const char zenith_name[]; // "z"

// Columns that the table program appends to the input columns: the zenith angle (only when
// the input has no z column), the ten results, the status.
constexpr int kOutputColumns = 1 + kResultCount + 1;
extern const char status_name[]; // "status"

} // namespace clearsky::detail

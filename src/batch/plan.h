// What a table run reads from each row and how it configures the record: the columns found
// in the header row and the run-wide settings decide the switches of the console's run
// configuration, and every row is then evaluated as the console evaluates one record.
#pragma once

#include "derived/plane.h"
#include "pipeline/evaluate_record.h"
#include "record/format.h"
#include "record/model_state.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace clearsky::detail {

// Run-wide values given as options.
struct Settings {
    float latit = 45, longit = 0, altit = 0;          // site [deg, deg, km]
    float zone = 0;                                   // time zone [h east of Greenwich]
    bool utc = false;                                 // clock times are universal time
    float un;                                         // NO2 pathlength [atm-cm]
    std::vector<std::pair<std::string, float>> sets;  // --set NAME=VALUE, in the order given
    std::string tilt, surface_azimuth;                // --tilt, --surface-azimuth as typed
    SkyDiffuse transposition = SkyDiffuse::isotropic; // --transposition
    bool transposition_given = false; // --transposition was given, for a note without a plane
    bool geometry = false;            // --geometry: the sun's geometry columns
    bool replaced_column = false;     // a column naming the replaced inputs
    bool typical = false;             // --typical: inputs not given from the typical atmosphere
    bool typical_columns = false;     // --typical-columns: the typical values taken, as columns
    NumberFormat digits;              // --digits: how values are written
    Settings() : un(ModelState{}.und) {}
};

// A record field read from a cell of every row.
struct CellInput {
    float ModelState::*field;
    std::size_t column;
    const char *name;
};

// The typical values that --typical-columns may show, in their order.
constexpr int kTypicalColumns = 6;
extern const char *const typical_column_names[kTypicalColumns];

struct Plan {
    RunSetup setup; // the run as the pipeline evaluates each row in it (its start record)
    std::vector<CellInput> inputs;  // the cells read into it, in column order
    long time_column = -1;          // the column of ISO times, or -1
    std::size_t columns = 0;        // cells per row
    bool zenith_column = false;     // the input has a `z` column, so the output adds none
    std::vector<std::string> notes; // remarks for standard error (columns that are not used)
    bool geometry = false;          // the output has the geometry columns
    // A tilted plane: the output then has the plane columns. Its tilt and surface azimuth
    // [deg] are the same for every row, or read from the row's cells in these columns (-1:
    // none).
    bool plane = false;
    float tilt = 0, surface_azimuth = 180;
    long tilt_column = -1, surface_azimuth_column = -1;
    bool replaced_column = false; // after the status, the inputs that a rule replaced
    // With --typical-columns, the typical values shown, as bits by typical_column_names.
    bool typical_columns = false;
    unsigned typical_shown = 0;
    NumberFormat digits; // how the value cells are written
};

// The number of typical value cells of a row.
inline std::size_t typical_cells(const Plan &plan) {
    std::size_t n = 0;
    for (int k = 0; k < kTypicalColumns; ++k)
        n += plan.typical_shown >> k & 1u;
    return plan.typical_columns ? n : 0;
}

// The name of the column of the replaced inputs (--replaced).
constexpr const char *replaced_name = "replaced";

// The plan for a header row and the settings. On a usage error returns false with `error`
// set to a one-line message; then no row may be evaluated.
bool make_plan(const std::vector<std::string> &header, const Settings &settings, Plan &plan,
               std::string &error);

// True when `name` is the name of a record field that a column or --set may give.
bool is_record_field(const std::string &name);

} // namespace clearsky::detail

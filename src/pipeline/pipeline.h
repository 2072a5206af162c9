// The one order of the per-record steps. Every client (the console's record loop, the table
// program, the library) loads a record's values into `ms` and runs these, so that a record
// is evaluated the same way whoever asks.
#pragma once

#include "record/model_state.h"

#include <string>

namespace clearsky::detail {

enum class RecordOutcome {
    ok,                  // modelled: the results are in `ms`
    rejected,            // the record test rejects the record
    sun_below_horizon,   // the zenith angle is above 90 deg
    zenith_out_of_range, // the zenith angle is below 0 deg
    invalid_plane,       // the plane's tilt or azimuth cannot be evaluated
};

// The start of a run that asks, with every record, the zenith angle (or, with `derive_sun`,
// the date and clock time), the ozone and turbidity, the aerosol values, the precipitable
// water (or, with `derive_water`, the temperature and humidity), the pressure and the albedo:
// `ms` as the console leaves it after start-up with these switches, the site (latitude and
// longitude [deg], elevation [km], time zone [h east], or universal time with `utc`) and the
// NO2 column `un` [atm-cm] typed, brought into range and the start-up pressure estimated.
void start_run(ModelState &ms, bool derive_sun, bool derive_water, bool utc, float latit,
               float longit, float altit, float zone, float un);

// The first steps, up to the record test: the temperature step, the precipitable water from
// t and rh (when the run derives it) and the record test, which sets flag2.
void record_accept(ModelState &ms);

// The steps of an accepted record: the silent defaults, the station pressure, the universal
// time and the sun's position (when the run derives it), the zenith check, then, for a
// zenith angle inside 0 to 90 deg, the record's geometry and the model.
RecordOutcome record_evaluate(ModelState &ms);

// Its first two: the silent defaults and the station pressure.
void record_defaults(ModelState &ms);

// The rest, from the universal time and the sun's position on.
RecordOutcome record_from_sun(ModelState &ms);

// The same with only the derived outputs asked for (below).
RecordOutcome record_from_sun(ModelState &ms, bool aod, bool illuminance_par);

// The same with only the derived outputs asked for: without `aod` the broadband aerosol
// optical depth taua, without `illuminance_par` the illuminance and PAR are not computed and
// are NaN. They come after the band irradiances, so the other values keep their bits.
RecordOutcome record_evaluate(ModelState &ms, bool aod, bool illuminance_par);

// Both, in order. A rejected record is left in `ms` as the record test saw it.
RecordOutcome run_record(ModelState &ms);

// The same with only the derived outputs asked for (record_evaluate).
RecordOutcome run_record(ModelState &ms, bool aod, bool illuminance_par);

// The zenith check of the record's zenith angle z [deg].
RecordOutcome zenith_check(ModelState &ms);

// The status of a record with this outcome as the table program words it: "ok", "rejected"
// (followed there by ": " and the causes), "sun below horizon", "zenith out of range".
const char *outcome_text(RecordOutcome outcome);

// Appends the causes of the rejected record in `ms` (its printed lines that reject) in words,
// separated by "; ", as the table program's status gives them.
void append_rejection_reasons(const ModelState &ms, std::string &out);

} // namespace clearsky::detail

// A run of the library's calls prepared once for all of its records, and the evaluation of one
// record given as its input values, without a public Record or Result: the array form (through
// Record and Result) and the Python extension (from its input columns straight into the value
// rows asked for) run the same steps with it, so that each value has the same bits in both.
#pragma once

#include "clearsky/clearsky.hpp"
#include "pipeline/evaluate_record.h"
#include "pipeline/pipeline.h"
#include "record/inputs.h"
#include "record/model_state.h"

namespace clearsky::detail {

// A record's input values by their place: the record inputs in the order of the input table
// (record_input::Index), then the optical depth of Turbidity::aod500 and aod550.
constexpr int kAodValue = record_input::N;
constexpr int kRecordValues = record_input::N + 1;

// A site as the pipeline takes it: the altitude in the model's kilometres.
SiteValues site_values(const Site &site);

// What holds for every record of a run: the pipeline's setup and the input values that the
// run loads into the start state, in the console's order (the calendar date added where the
// typical atmosphere needs it). Without `night_zenith` the apparent zenith angle of a record
// below the horizon is not needed by the caller (Wanted::night_zenith).
struct Prepared {
    RunSetup setup;
    int value[kRecordValues];                 // the place among the record's values
    const float Record::*from[kRecordValues]; // the same value as a member of Record
    float ModelState::*to[kRecordValues];     // and where each goes
    int fields = 0;
    // Whether a record may start from a KeptBeforeSun: the sun from the date, and no typical
    // atmosphere (which reads the date and the longitude before the sun).
    bool keeps_before_sun = false;

    explicit Prepared(const Run &run, bool night_zenith = true);
};

// A record's state where its sun is to be formed, kept by a caller's thread from one record
// to the next, with what formed it. Every step before the sun reads the record's values, its
// site and whether it has a plane, but not its month, day, hour or longitude (this one only
// through its own range rule), so a record whose other values, site and plane's presence
// have the bits of the kept one's starts from the kept state with its month, day, hour and
// longitude put in: a series of one atmosphere or a grid's row of one latitude takes the
// steps before the sun once. A clock offset of the record's own counts as one of its values;
// the plane's own check stays with each record.
struct KeptBeforeSun {
    bool valid = false;
    float values[kRecordValues]; // the kept record's values (its month, day and hour aside)
    float site[5];               // its site: latitude, elevation, zone, utc (0 or 1), longitude
    bool has_site = false, has_plane = false, has_offset = false;
    float offset = 0;    // its clock's offset [h east], with has_offset
    unsigned misses = 0; // records in a row that did not match
    ModelState state;
};

// The public status of an outcome of the pipeline.
Status status_of(RecordOutcome outcome);

// The evaluation of one record from its input values `values` (kRecordValues of them, only
// those that `p` loads are read), its own site, plane and clock offset [h east] or null for
// none, into `ms` and `e`. With `kept` (where `p.keeps_before_sun`) the record may start from
// the kept state before its sun, and leaves its own state there for the records after it;
// the bits are the same.
void evaluate_values(ModelState &ms, Evaluation &e, const Prepared &p, const float *values,
                     const SiteValues *site, const PlaneValues *plane,
                     KeptBeforeSun *kept = nullptr, const float *offset = nullptr);

} // namespace clearsky::detail

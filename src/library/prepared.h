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

    explicit Prepared(const Run &run, bool night_zenith = true);
};

// The public status of an outcome of the pipeline.
Status status_of(RecordOutcome outcome);

// The evaluation of one record from its input values `values` (kRecordValues of them, only
// those that `p` loads are read), its own site and plane or null for none, into `ms` and `e`.
inline void evaluate_values(ModelState &ms, Evaluation &e, const Prepared &p, const float *values,
                            const SiteValues *site, const PlaneValues *plane) {
    RecordSource source;
    source.site = site;
    source.plane = plane;
    evaluate_record(
        ms, p.setup, source,
        [&](ModelState &m) {
            for (int k = 0; k < p.fields; ++k)
                m.*p.to[k] = values[p.value[k]];
        },
        e);
}

} // namespace clearsky::detail

/*
 * Takes a record from its inputs to an outcome, all through the shared state ms. start_run
 * prepares that state once; each record then passes the acceptance steps, and only if flag2 stays
 * clear the evaluation. The model itself runs last, for a zenith angle within 0 to 90 deg.
 */
#include "record/pipeline.h"

#include "dialogue/model_state.h"
#include "model/model.h"
#include "record/format.h"
#include "record/record_steps.h"
#include "site/site.h"

#include <string_view>

void start_run(bool derive_sun, bool derive_water, bool utc, float latit, float longit, float altit,
               float zone, float un) {
    // Clears what an earlier run left, so it precedes the assignments; calc_press then estimates
    // from the latitude and elevation stored here.
    ms = ModelState{};
    ms.idata = derive_sun ? 1 : 0;
    ms.jhour = utc ? 1 : 0;
    ms.latit = latit;
    ms.longit = longit;
    ms.altit = altit;
    ms.zone = zone;
    ms.iwater = derive_water ? 1 : 0;
    ms.ipress = 0;
    ms.iaer = 0;
    ms.ialbdo = 0;
    ms.un = un;
    chek1();
    calc_press();
}

// The order matters: the water is derived from the absolute temperature, and the check tests both
// t and w.
unsigned record_accept() {
    temperature_step();
    calc_precip_water();
    return record_check();
}

RecordOutcome record_evaluate() {
    per_record_defaults();
    // Precedes the sun's position, whose refraction scales with the pressure.
    eval_press();
    conv2univ_time();
    const RecordOutcome outcome = zenith_check();
    if (outcome != RecordOutcome::ok) return outcome;
    record_geometry();
    tarsilv2();
    return RecordOutcome::ok;
}

RecordOutcome run_record(unsigned &rejection) {
    rejection = record_accept();
    if (ms.flag2 == 1) return RecordOutcome::rejected;
    return record_evaluate();
}

// Outside 0 to 90 deg (both included) the record is not modelled.
RecordOutcome zenith_check() {
    if (ms.z < 0) return RecordOutcome::zenith_out_of_range;
    if (ms.z > 90) return RecordOutcome::sun_below_horizon;
    return RecordOutcome::ok;
}

const char *outcome_text(RecordOutcome outcome) {
    switch (outcome) {
    case RecordOutcome::ok:
        return "ok";
    case RecordOutcome::rejected:
        return "rejected";
    case RecordOutcome::sun_below_horizon:
        return "sun below horizon";
    case RecordOutcome::zenith_out_of_range:
        return "zenith out of range";
    }
    return "";
}

// Bit i of the mask stands for rejection_lines[i]. With bits 2 and 5 set and w = -1 it appends "w
// -1.000000 typed below 0; w -1.000000 outside 0 to 10".
void append_rejection_reasons(std::string &out, unsigned rejection) {
    bool first = true;
    for (int i = 0; i < kRejectionLines; ++i) {
        const RejectionLine &l = rejection_lines[i];
        // The humidity line has no words, so its bit adds neither text nor separator.
        if ((rejection & (1u << i)) == 0 || l.words == nullptr) continue;
        if (!first) out += "; ";
        first = false;
        // The words with their "%f" replaced by the value.
        const std::string_view w(l.words);
        const std::size_t at = w.find("%f");
        out.append(w.substr(0, at));
        if (at == std::string_view::npos) continue;
        char text[64];
        out.append(text, format_f(text, ms.*l.word_value));
        out.append(w.substr(at + 2));
    }
}

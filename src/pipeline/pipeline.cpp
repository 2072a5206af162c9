#include "pipeline/pipeline.h"

#include "derived/derived.h"
#include "model/model.h"
#include "record/format.h"
#include "record/model_state.h"
#include "record/record_steps.h"
#include "record/run_limits.h"
#include "site/site.h"

#include <limits>
#include <string_view>

namespace clearsky::detail {

void start_run(ModelState &ms, bool derive_sun, bool derive_water, bool utc, float latit,
               float longit, float altit, float zone, float un) {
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
    run_config_limits(ms);
    startup_pressure(ms);
    // Every record of the run that types no pressure takes the site's estimate.
    keep_site_pressure(ms);
}

void record_accept(ModelState &ms) {
    temperature_step(ms);
    water_from_humidity(ms);
    record_check(ms);
}

void record_defaults(ModelState &ms) {
    per_record_defaults(ms);
    record_pressure(ms);
}

namespace {

// The universal time and the sun's position, the zenith check, and for a zenith angle inside
// 0 to 90 deg the record's geometry. A sun that its height alone puts below the horizon
// (night_zenith_wanted 0) has no zenith angle to check.
RecordOutcome record_sun(ModelState &ms) {
    if (universal_time_and_sun(ms)) return RecordOutcome::sun_below_horizon;
    const RecordOutcome outcome = zenith_check(ms);
    if (outcome == RecordOutcome::ok) record_geometry(ms);
    return outcome;
}

} // namespace

RecordOutcome record_from_sun(ModelState &ms) {
    const RecordOutcome outcome = record_sun(ms);
    if (outcome == RecordOutcome::ok) run_model(ms);
    return outcome;
}

RecordOutcome record_from_sun(ModelState &ms, bool aod, bool illuminance_par) {
    const RecordOutcome outcome = record_sun(ms);
    if (outcome != RecordOutcome::ok) return outcome;
    // The model, then only the outputs derived from its band irradiances that are asked for.
    run_bands(ms);
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    if (aod) {
        broadband_aod(ms);
    } else {
        ms.taua = nan;
    }
    if (illuminance_par) {
        horizontal_illuminance(ms);
        horizontal_par(ms);
    } else {
        ms.blum = ms.dlum = ms.bpar = ms.dpar = ms.gpar = nan;
    }
    return RecordOutcome::ok;
}

RecordOutcome record_evaluate(ModelState &ms) {
    record_defaults(ms);
    return record_from_sun(ms);
}

RecordOutcome record_evaluate(ModelState &ms, bool aod, bool illuminance_par) {
    record_defaults(ms);
    return record_from_sun(ms, aod, illuminance_par);
}

RecordOutcome run_record(ModelState &ms) {
    record_accept(ms);
    if (ms.flag2 == 1) return RecordOutcome::rejected;
    return record_evaluate(ms);
}

RecordOutcome run_record(ModelState &ms, bool aod, bool illuminance_par) {
    if (aod && illuminance_par) return run_record(ms);
    record_accept(ms);
    if (ms.flag2 == 1) return RecordOutcome::rejected;
    return record_evaluate(ms, aod, illuminance_par);
}

// Outside 0 to 90 deg (both included) the record is not modelled; the range is written as
// the condition for the model to run, which a zenith angle that is not a number never meets.
RecordOutcome zenith_check(ModelState &ms) {
    if (ms.z >= 0 && ms.z <= 90) return RecordOutcome::ok;
    if (ms.z > 90) return RecordOutcome::sun_below_horizon;
    return RecordOutcome::zenith_out_of_range;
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
    case RecordOutcome::invalid_plane:
        return "invalid plane";
    }
    return "";
}

void append_rejection_reasons(const ModelState &ms, std::string &out) {
    bool first = true;
    for (const RejectionLine &l : rejection_lines) {
        if (!l.rejects || !printed(l, ms)) continue;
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

} // namespace clearsky::detail

#include "library/prepared.h"

#include "record/turbidity.h"

namespace clearsky::detail {

using namespace record_input;

namespace {

// The member of Record that gives each input field.
#define CLEARSKY_RECORD_MEMBER(index, field, fallback, unit, prompt) &Record::field,
const float Record::*const record_members[N] = {CLEARSKY_RECORD_INPUTS(CLEARSKY_RECORD_MEMBER)};
#undef CLEARSKY_RECORD_MEMBER

} // namespace

SiteValues site_values(const Site &site) {
    SiteValues v;
    v.latit = site.latitude;
    v.longit = site.longitude;
    v.altit = altitude_km(site.altitude);
    v.zone = site.zone;
    v.utc = site.utc;
    return v;
}

Prepared::Prepared(const Run &run, bool night_zenith) : value{}, from{}, to{} {
    double aod_wavelength = 0;
    const char *aod_name = nullptr;
    if (run.turbidity == Turbidity::aod500) {
        aod_wavelength = kAod500;
        aod_name = "aod500";
    } else if (run.turbidity == Turbidity::aod550) {
        aod_wavelength = kAod550;
        aod_name = "aod550";
    }
    const bool derive_sun = run.sun == Sun::date;
    setup_run(
        setup, derive_sun, run.water == Water::temperature_humidity, site_values(run.site), run.no2,
        aod_wavelength, aod_name, run.transposition, run.typical.bits,
        Wanted{run.outputs.geometry, run.outputs.aod, run.outputs.illuminance_par, night_zenith});
    int asked[N];
    fields = asked_inputs(derive_sun, setup.derive_water, asked);
    for (int k = 0; k < fields; ++k) {
        const int i = asked[k];
        value[k] = i == BETA && aod_name != nullptr ? kAodValue : i;
        to[k] = input_fields[i].field;
    }
    // The typical atmosphere reads the calendar date even when the sun comes from a zenith
    // angle, whose run does not load it.
    if (setup.typical != 0 && !derive_sun) {
        for (const int i : {YEAR, MONTH, DAY}) {
            value[fields] = i;
            to[fields] = input_fields[i].field;
            ++fields;
        }
    }
    for (int k = 0; k < fields; ++k)
        from[k] = value[k] == kAodValue ? &Record::aod : record_members[value[k]];
}

Status status_of(RecordOutcome outcome) {
    switch (outcome) {
    case RecordOutcome::ok:
        return Status::ok;
    case RecordOutcome::rejected:
        return Status::rejected;
    case RecordOutcome::sun_below_horizon:
        return Status::sun_below_horizon;
    case RecordOutcome::zenith_out_of_range:
        return Status::zenith_out_of_range;
    case RecordOutcome::invalid_plane:
        return Status::invalid_plane;
    }
    return Status::not_evaluated;
}

} // namespace clearsky::detail

#include "library/prepared.h"

#include "record/kept.h"
#include "record/turbidity.h"

#include <cstring>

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
    keeps_before_sun = derive_sun && setup.typical == 0;
}

namespace {

// Whether `n` floats have the bits of `n` others (NaN and the sign of zero included), the
// run compared as bytes.
bool same_floats(const float *a, const float *b, int n) {
    return std::memcmp(static_cast<const void *>(a), static_cast<const void *>(b),
                       static_cast<std::size_t>(n) * sizeof(float)) == 0;
}

// Whether the record may start from the kept state: every value but the month, day and hour
// (those that the run does not load included), the site but for its longitude, and the
// presence of a site and of a plane with the kept one's bits.
static_assert(MONTH == YEAR + 1 && DAY == MONTH + 1 && HOUR == DAY + 1,
              "the month, day and hour lie side by side among the values");
bool matches(const KeptBeforeSun &k, const float *values, const SiteValues *site,
             const PlaneValues *plane, const float *offset) {
    if (!k.valid || k.has_site != (site != nullptr) || k.has_plane != (plane != nullptr) ||
        k.has_offset != (offset != nullptr) || (offset != nullptr && !same_bits(k.offset, *offset)))
        return false;
    if (!same_floats(k.values, values, MONTH) ||
        !same_floats(k.values + HOUR + 1, values + HOUR + 1, kRecordValues - HOUR - 1))
        return false;
    if (site == nullptr) return true;
    float s[5];
    site_floats(*site, s);
    for (int i = 0; i < 4; ++i)
        if (!same_bits(k.site[i], s[i])) return false;
    return true;
}

// A run of records that never match (values of their own in every record) tries the kept
// state and keeps a new one only now and then, so that neither the comparison nor the copy is
// paid for each record; a record that matches again ends the run.
bool worth_trying(const KeptBeforeSun &k) {
    return k.misses < 32 || k.misses % 64 == 0;
}

} // namespace

void evaluate_values(ModelState &ms, Evaluation &e, const Prepared &p, const float *values,
                     const SiteValues *site, const PlaneValues *plane, KeptBeforeSun *kept,
                     const float *offset) {
    RecordSource source;
    source.site = site;
    source.plane = plane;
    if (offset != nullptr) {
        source.has_offset = true;
        source.offset = *offset;
    }
    const auto load = [&](ModelState &m) {
        for (int k = 0; k < p.fields; ++k)
            m.*p.to[k] = values[p.value[k]];
    };
    if (kept == nullptr || !p.keeps_before_sun) {
        evaluate_record(ms, p.setup, source, load, e);
        return;
    }
    const bool trying = worth_trying(*kept);
    if (trying && matches(*kept, values, site, plane, offset)) {
        kept->misses = 0;
        if (!begin_from_state(ms, kept->state, kept->site[4], source, e)) return;
        ms.*input_fields[MONTH].field = values[MONTH];
        ms.*input_fields[DAY].field = values[DAY];
        ms.*input_fields[HOUR].field = values[HOUR];
        finish_from_sun(ms, p.setup, source, e);
        return;
    }
    ++kept->misses;
    if (!begin_record(ms, p.setup, source, e)) return;
    load(ms);
    if (!finish_to_sun(ms, p.setup, source, e)) return;
    if (trying) {
        kept->valid = false; // while it is formed
        copy_state(kept->state, ms);
        std::memcpy(kept->values, values, sizeof kept->values);
        if (site != nullptr) site_floats(*site, kept->site);
        kept->has_site = site != nullptr;
        kept->has_plane = plane != nullptr;
        kept->has_offset = offset != nullptr;
        kept->offset = offset != nullptr ? *offset : 0;
        kept->valid = true;
    }
    finish_from_sun(ms, p.setup, source, e);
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

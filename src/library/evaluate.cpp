// The library's calls over the record pipeline: each record starts from the run's start
// state (a copy of the record as the console leaves it after start-up), takes the values the
// run reads from it, and runs the one pipeline on a record of the evaluation's own.
#include "clearsky/clearsky.hpp"

#include "library/blocks.h"
#include "record/geometry.h"
#include "record/inputs.h"
#include "record/model_state.h"
#include "record/pipeline.h"
#include "record/record_steps.h"
#include "record/replaced.h"
#include "record/results.h"
#include "record/turbidity.h"
#include "site/site.h"
#include "site/sun_times.h"

#include <cmath>
#include <limits>
#include <vector>

#ifndef CLEARSKY_VERSION
#define CLEARSKY_VERSION "unknown"
#endif

namespace clearsky {

using namespace detail;

static_assert(result_count == kResultCount, "the public table has every result");
static_assert(input_count == replaced_input::COUNT, "the public inputs are the replaced bits");
static_assert(static_cast<unsigned>(Input::rog) == record_input::ROG &&
                  static_cast<unsigned>(Input::p) == record_input::P &&
                  static_cast<unsigned>(Input::latitude) == replaced_input::LATIT &&
                  static_cast<unsigned>(Input::no2) == replaced_input::UN,
              "Input follows the input table and the run's values");

namespace {

using namespace record_input;

// The members of Result in the order of the results table.
float Result::*const result_members[kResultCount] = {
    &Result::tau550, &Result::taua, &Result::DNI,  &Result::Dif,  &Result::Glo,
    &Result::blum,   &Result::dlum, &Result::bpar, &Result::dpar, &Result::gpar,
};

// The members of Result in the order of the geometry and plane tables.
float Result::*const geometry_members[kGeometryCount] = {
    &Result::azimuth,   &Result::true_zenith, &Result::apparent_elevation,
    &Result::dni_extra, &Result::airmass,     &Result::radius,
};
float Result::*const plane_members[kPlaneCount] = {
    &Result::aoi,
    &Result::poa_global,
    &Result::poa_direct,
    &Result::poa_sky_diffuse,
    &Result::poa_ground_diffuse,
    &Result::poa_par,
    &Result::poa_illuminance,
};

SkyDiffuse sky_model(Transposition t) {
    switch (t) {
    case Transposition::isotropic:
        return SkyDiffuse::isotropic;
    case Transposition::haydavies:
        return SkyDiffuse::haydavies;
    case Transposition::perez:
        return SkyDiffuse::perez;
    }
    return SkyDiffuse::isotropic;
}

// The member of Record that gives each input field.
#define CLEARSKY_RECORD_MEMBER(index, field, fallback, unit, prompt) &Record::field,
const float Record::*const record_members[N] = {CLEARSKY_RECORD_INPUTS(CLEARSKY_RECORD_MEMBER)};
#undef CLEARSKY_RECORD_MEMBER

// The start state of the run at `site`.
void start_run(ModelState &ms, const Run &run, const Site &site) {
    detail::start_run(ms, run.sun == Sun::date, run.water == Water::temperature_humidity, site.utc,
                      site.latitude, site.longitude, site.elevation, site.zone, run.no2);
}

// What holds for every record of a run.
struct Prepared {
    ModelState start;
    const float Record::*from[N]; // the record's members read, in the console's order
    float ModelState::*to[N];     // and where each goes
    int fields = 0;
    double aod_wavelength = 0; // [um]; 0: beta is given
    const char *aod_name = nullptr;
    SkyDiffuse sky = SkyDiffuse::isotropic;

    explicit Prepared(const Run &run) : sky(sky_model(run.transposition)) {
        start_run(start, run, run.site);
        int asked[N];
        fields =
            asked_inputs(run.sun == Sun::date, run.water == Water::temperature_humidity, asked);
        if (run.turbidity == Turbidity::aod500) {
            aod_wavelength = kAod500;
            aod_name = "aod500";
        } else if (run.turbidity == Turbidity::aod550) {
            aod_wavelength = kAod550;
            aod_name = "aod550";
        }
        for (int k = 0; k < fields; ++k) {
            const int i = asked[k];
            from[k] = i == BETA && aod_name != nullptr ? &Record::aod : record_members[i];
            to[k] = input_fields[i].field;
        }
    }
};

// The geometry, and the plane's values when there is a plane, of the record in `ms` evaluated
// with `outcome`.
void set_geometry(const ModelState &ms, const Run &run, const Prepared &p, const Plane *plane,
                  RecordOutcome outcome, Result &result) {
    const RecordGeometry g = record_geometry_of(ms, run.sun == Sun::date, outcome);
    float v[kGeometryCount];
    geometry_values(g, v);
    for (int k = 0; k < kGeometryCount; ++k)
        result.*geometry_members[k] = v[k];
    if (plane == nullptr) return;
    const RecordPlane pl = record_plane_of(ms, g, outcome, plane->tilt, plane->azimuth, p.sky);
    float w[kPlaneCount];
    plane_values(pl, w);
    for (int k = 0; k < kPlaneCount; ++k)
        result.*plane_members[k] = w[k];
}

void evaluate_one(ModelState &ms, const Run &run, const Prepared &p, const Record &record,
                  Result &result) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    result.reasons.clear();
    result.z = nan;
    for (float Result::*m : result_members)
        result.*m = nan;
    result.negative = false;
    result.replaced = {};
    for (float Result::*m : geometry_members)
        result.*m = nan;
    for (float Result::*m : plane_members)
        result.*m = nan;

    const Plane *plane = record.plane ? &*record.plane : run.plane ? &*run.plane : nullptr;
    if (plane != nullptr && !plane_valid(plane->tilt, plane->azimuth, result.reasons)) {
        result.status = Status::invalid_plane;
        return;
    }

    if (record.site) {
        start_run(ms, run, *record.site);
    } else {
        ms = p.start;
    }
    for (int k = 0; k < p.fields; ++k)
        ms.*p.to[k] = record.*p.from[k];
    if (record.offset) {
        // The clock time of the zone that the offset names, kept to the range of a zone: outside
        // -12 to 12 h, or not a number, the zone's default as at start-up, and the zone is
        // named replaced.
        ms.jhour = 0;
        ms.zone = *record.offset;
        if (!(ms.zone >= -12 && ms.zone <= 12))
            replace_input(ms, ms.zone, ms.zoned, replaced_input::ZONE);
    }
    if (p.aod_name != nullptr && !beta_from_aod(ms, record.aod, p.aod_wavelength)) {
        result.status = Status::rejected;
        result.replaced.bits = ms.replaced;
        append_aod_reason(result.reasons, p.aod_name, record.aod);
        return;
    }

    const RecordOutcome outcome = run_record(ms);
    result.replaced.bits = ms.replaced;
    switch (outcome) {
    case RecordOutcome::ok:
        result.status = Status::ok;
        for (int r = 0; r < kResultCount; ++r)
            result.*result_members[r] = ms.*result_fields[r].field;
        break;
    case RecordOutcome::rejected:
        result.status = Status::rejected;
        append_rejection_reasons(ms, result.reasons);
        return;
    case RecordOutcome::sun_below_horizon:
        result.status = Status::sun_below_horizon;
        break;
    case RecordOutcome::zenith_out_of_range:
        result.status = Status::zenith_out_of_range;
        break;
    }
    result.z = ms.z;
    set_geometry(ms, run, p, plane, outcome, result);
    if (outcome != RecordOutcome::ok) return;
    // An irradiance, illuminance or PAR value below 0: the results with a unit, and the
    // plane's values after its angle of incidence.
    for (int r = 0; r < kResultCount; ++r)
        if (result.*result_members[r] < 0 && *result_fields[r].unit != '\0') result.negative = true;
    for (int k = 1; k < kPlaneCount; ++k)
        if (result.*plane_members[k] < 0) result.negative = true;
}

} // namespace

Result evaluate(const Run &run, const Record &record) {
    const Prepared p(run);
    ModelState ms;
    Result result;
    evaluate_one(ms, run, p, record, result);
    return result;
}

void evaluate(const Run &run, const Record *records, std::size_t count, Result *results,
              unsigned threads) {
    if (count == 0) return;
    const Prepared p(run);
    // Each result lies at its record's place, whichever thread evaluates it.
    run_blocks(count, block_threads(count, threads),
               [&](unsigned, std::size_t begin, std::size_t end) {
                   ModelState ms;
                   for (std::size_t i = begin; i < end; ++i)
                       evaluate_one(ms, run, p, records[i], results[i]);
               });
}

std::vector<Result> evaluate(const Run &run, const std::vector<Record> &records, unsigned threads) {
    std::vector<Result> results(records.size());
    evaluate(run, records.data(), records.size(), results.data(), threads);
    return results;
}

const char *const *input_names() {
    return replaced_input_names;
}

Inputs replaced_inputs(const Run &run) {
    ModelState ms;
    start_run(ms, run, run.site);
    // The NO2 column is brought into range with each record's defaults: those of the start
    // record, whose own values all lie in range, leave the run's bits alone.
    per_record_defaults(ms);
    return Inputs{ms.replaced & ~((std::uint32_t{1} << record_input::N) - 1)};
}

std::string status_text(const Result &result) {
    switch (result.status) {
    case Status::ok:
        return outcome_text(RecordOutcome::ok);
    case Status::rejected:
        return std::string(outcome_text(RecordOutcome::rejected)) + ": " + result.reasons;
    case Status::sun_below_horizon:
        return outcome_text(RecordOutcome::sun_below_horizon);
    case Status::zenith_out_of_range:
        return outcome_text(RecordOutcome::zenith_out_of_range);
    case Status::not_evaluated:
        return "not evaluated";
    case Status::invalid_plane:
        return std::string(invalid_plane_text) + ": " + result.reasons;
    }
    return "";
}

const ResultQuantity *result_quantities() {
    static const struct Table {
        ResultQuantity rows[result_count];
        Table() : rows{} {
            for (int r = 0; r < kResultCount; ++r)
                rows[r] = {result_fields[r].name, result_fields[r].unit, result_members[r]};
        }
    } table;
    return table.rows;
}

namespace {

template <int N>
const ResultQuantity *quantities(const GeometryField (&fields)[N], float Result::*const (&m)[N]) {
    static const struct Table {
        ResultQuantity rows[N];
        Table(const GeometryField (&f)[N], float Result::*const (&members)[N]) : rows{} {
            for (int r = 0; r < N; ++r)
                rows[r] = {f[r].name, f[r].unit, members[r]};
        }
    } table(fields, m);
    return table.rows;
}

} // namespace

const ResultQuantity *geometry_quantities() {
    static_assert(geometry_count == kGeometryCount, "the public table has every value");
    return quantities(geometry_fields, geometry_members);
}

const ResultQuantity *plane_quantities() {
    static_assert(plane_count == kPlaneCount, "the public table has every value");
    return quantities(plane_fields, plane_members);
}

SunTimes sun_times(const Site &site, int year, int month, int day) {
    // The site as a run brings it into range.
    ModelState ms;
    detail::start_run(ms, true, false, site.utc, site.latitude, site.longitude, site.elevation,
                      site.zone, ms.und);
    const detail::SunEvents e = detail::sun_events(year, month, day, ms.latit, ms.longit, ms.altit,
                                                   site.utc ? 0.0 : static_cast<double>(ms.zone));
    SunTimes t;
    t.daylight = e.daylight == detail::Daylight::polar_day     ? clearsky::Daylight::polar_day
                 : e.daylight == detail::Daylight::polar_night ? clearsky::Daylight::polar_night
                                                               : clearsky::Daylight::rise_and_set;
    t.noon = e.noon;
    t.sunrise = e.sunrise;
    t.sunset = e.sunset;
    return t;
}

const char *version() {
    return CLEARSKY_VERSION;
}

} // namespace clearsky

// The library's calls over the record pipeline: each record starts from the run's start
// state (a copy of the record as the console leaves it after start-up), takes the values the
// run reads from it, and runs the one pipeline on a record of the evaluation's own.
#include "clearsky/clearsky.hpp"

#include "atmosphere/typical.h"
#include "library/blocks.h"
#include "library/prepared.h"
#include "pipeline/evaluate_record.h"
#include "pipeline/geometry.h"
#include "pipeline/pipeline.h"
#include "record/inputs.h"
#include "record/model_state.h"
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
inline namespace v2 {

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
    &Result::azimuth,   &Result::zenith,  &Result::apparent_elevation,
    &Result::dni_extra, &Result::airmass, &Result::radius,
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

// The typical values that an evaluation took, as the public type holds them.
Atmosphere atmosphere_of(const TypicalValues &v) {
    Atmosphere a;
    a.ozone = v.uo;
    a.aod550 = v.aod550;
    a.angstrom_exponent = v.alpha;
    a.precipitable_water = v.w;
    a.pressure = v.p;
    a.albedo = v.rog;
    return a;
}

// The pipeline's evaluation of `record`, formatted into `result`; a series may start each
// record from the state `kept` before the sun of the one before (null: none).
void evaluate_one(ModelState &ms, Evaluation &e, const Run &run, const Prepared &p,
                  const Record &record, Result &result, KeptBeforeSun *kept) {
    const Plane *plane = record.plane ? &*record.plane : run.plane ? &*run.plane : nullptr;
    PlaneValues own_plane;
    SiteValues site;
    if (plane != nullptr) {
        own_plane.tilt = plane->tilt;
        own_plane.surface_azimuth = plane->azimuth;
    }
    if (record.site) site = site_values(*record.site);
    float values[kRecordValues] = {};
    for (int k = 0; k < p.fields; ++k)
        values[p.value[k]] = record.*p.from[k];
    evaluate_values(ms, e, p, values, record.site ? &site : nullptr,
                    plane != nullptr ? &own_plane : nullptr, kept,
                    record.offset ? &*record.offset : nullptr);

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    result.status = status_of(e.outcome);
    if (e.reasons.empty()) {
        result.reasons.clear();
    } else {
        result.reasons = e.reasons;
    }
    result.replaced.bits = e.replaced;
    result.typical.bits = e.typical;
    result.typical_values = e.typical != 0 ? atmosphere_of(e.typical_values) : Atmosphere{};
    result.negative = false;
    const bool modelled = e.outcome == RecordOutcome::ok;
    const bool placed = modelled || e.outcome == RecordOutcome::sun_below_horizon ||
                        e.outcome == RecordOutcome::zenith_out_of_range;
    result.z = placed ? ms.z : nan;
    for (int r = 0; r < kResultCount; ++r)
        result.*result_members[r] = modelled ? ms.*result_fields[r].field : nan;
    float v[kGeometryCount];
    geometry_values(e.geometry, v);
    for (int k = 0; k < kGeometryCount; ++k)
        result.*geometry_members[k] = v[k];
    float w[kPlaneCount];
    plane_values(e.plane, w);
    for (int k = 0; k < kPlaneCount; ++k)
        result.*plane_members[k] = w[k];
    if (!modelled) return;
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
    Evaluation e;
    Result result;
    evaluate_one(ms, e, run, p, record, result, nullptr);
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
                   Evaluation e;
                   KeptBeforeSun kept;
                   for (std::size_t i = begin; i < end; ++i)
                       evaluate_one(ms, e, run, p, records[i], results[i], &kept);
               });
}

std::vector<Result> evaluate(const Run &run, const std::vector<Record> &records, unsigned threads) {
    std::vector<Result> results(records.size());
    evaluate(run, records.data(), records.size(), results.data(), threads);
    return results;
}

Names input_names() {
    return {replaced_input_names, input_count};
}

namespace {
const char *const transposition_table[] = {"isotropic", "haydavies", "perez"};
} // namespace

Names transposition_names() {
    return {transposition_table, 3};
}

bool transposition_of(const std::string &name, Transposition &out) {
    for (unsigned k = 0; k < 3; ++k) {
        if (name == transposition_table[k]) {
            out = static_cast<Transposition>(k);
            return true;
        }
    }
    return false;
}

Inputs replaced_inputs(const Run &run) {
    ModelState ms;
    const SiteValues site = site_values(run.site);
    detail::start_run(ms, run.sun == Sun::date, run.water == Water::temperature_humidity, site.utc,
                      site.latit, site.longit, site.altit, site.zone, run.no2);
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
        return std::string(outcome_text(RecordOutcome::invalid_plane)) + ": " + result.reasons;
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
    const SiteValues v = site_values(site);
    detail::start_run(ms, true, false, v.utc, v.latit, v.longit, v.altit, v.zone, ms.und);
    const detail::SunEvents e = detail::sun_events(year, month, day, ms.latit, ms.longit, ms.altit,
                                                   site.utc ? 0.0 : static_cast<double>(ms.zone));
    SunTimes t;
    t.daylight = e.daylight;
    t.noon = e.noon;
    t.sunrise = e.sunrise;
    t.sunset = e.sunset;
    return t;
}

Atmosphere typical_atmosphere(const Site &site, int year, int month, int day) {
    // The site as a run brings it into range.
    ModelState ms;
    const SiteValues v = site_values(site);
    detail::start_run(ms, false, false, v.utc, v.latit, v.longit, v.altit, v.zone, ms.und);
    const TypicalAtmosphere t =
        detail::typical_atmosphere(ms.latit, ms.longit, ms.altit, year, month, day);
    return atmosphere_of({t.uo, t.aod550, t.alpha, t.w, t.p, t.rog});
}

const char *version() {
    return CLEARSKY_VERSION;
}

} // namespace v2
} // namespace clearsky

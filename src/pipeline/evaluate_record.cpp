#include "pipeline/evaluate_record.h"

#include "atmosphere/typical.h"
#include "record/inputs.h"
#include "record/kept.h"
#include "record/replaced.h"
#include "record/run_limits.h"
#include "record/turbidity.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace clearsky::detail {

using namespace record_input;

const std::uint32_t kTypicalInputs =
    1u << UO | 1u << BETA | 1u << ALFA1 | 1u << ALFA2 | 1u << W | 1u << P | 1u << ROG;

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr RecordGeometry kNoGeometry = {nan, nan, nan, nan, nan, nan};
constexpr RecordPlane kNoPlane = {nan, nan, nan, nan, nan, nan, nan};

// A calendar value of the record as a whole number, truncated toward zero; NaN and values
// beyond the 32-bit range are taken as 0 and as the range's ends.
int whole(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

// The record's clock is that of the zone the offset names, kept to the range of a clock's
// offset (an ISO time's, up to 23:59 either way; +13 and +14 h are in use): at or beyond 24 h,
// or not a number, the zone's default as at start-up, and the zone is named replaced.
void offset_zone(ModelState &ms, float offset) {
    ms.jhour = 0;
    ms.zone = offset;
    if (!(ms.zone > -24 && ms.zone < 24))
        replace_input(ms, ms.zone, ms.zoned, replaced_input::ZONE);
}

// The inputs that the run takes from the typical atmosphere of the site as the model holds it
// (after its range rules) on the record's calendar date. The Angstrom exponents come first, so
// that the turbidity is formed from the optical depth at 550 nm with the exponent alfa2 the
// model will use.
void typical_inputs(ModelState &ms, std::uint32_t bits, Evaluation &out) {
    out.typical = bits;
    out.typical_values = {nan, nan, nan, nan, nan, nan};
    // A series holds many records of one site and day: the thread keeps the last site's and
    // date's values, formed anew whenever any of them differs.
    const TypicalAtmosphere a =
        with_kept<TypicalAtmosphereCache>([&ms](TypicalAtmosphereCache &cache) {
            return cache(ms.latit, ms.longit, ms.altit, whole(ms.year), whole(ms.month),
                         whole(ms.day));
        });
    const auto has = [bits](int input) { return (bits >> input & 1u) != 0; };
    TypicalValues &v = out.typical_values;
    if (has(UO)) ms.uo = v.uo = a.uo;
    if (has(ALFA1)) ms.alfa1 = v.alpha = a.alpha;
    if (has(ALFA2)) ms.alfa2 = v.alpha = a.alpha;
    if (has(W)) ms.w = v.w = a.w;
    if (has(P)) ms.p = v.p = a.p;
    if (has(ROG)) ms.rog = v.rog = a.rog;
    if (has(BETA)) {
        v.aod550 = a.aod550;
        beta_from_aod(ms, a.aod550, kAod550);
    }
}

// The start state of the last record with a site of its own on this thread, with what formed
// it: records of one site in a row (a series at a site given per record), or of one site but
// for the longitude (a row of a grid), start from a copy of it instead of the range rules and
// the pressure estimate of the site again. The longitude enters the start state only as itself
// and through its own range rule, which a copy for another longitude takes again.
struct SiteStart {
    bool valid = false;
    float site[5] = {}; // latitude, elevation, zone, universal time (0 or 1), longitude
    bool derive_sun = false, derive_water = false;
    float no2 = 0;
    ModelState start;
};

// A longitude of the record's own in a state formed for the longitude `formed` [deg], and its
// range rule taken again: the longitude enters the state only as itself and through its rule.
void own_longitude(ModelState &ms, float formed, float longit) {
    if (same_bits(formed, longit)) return;
    ms.longit = longit;
    ms.replaced &= ~(std::uint32_t{1} << replaced_input::LONGIT);
    longitude_limit(ms);
}

// The site's start state as start_run forms it, from the kept one when every value that forms
// it, but for the longitude, has the bits of the last one's.
void start_site(ModelState &ms, const RunSetup &run, const SiteValues &s) {
    float site[5];
    site_floats(s, site);
    with_kept<SiteStart>([&](SiteStart &k) {
        bool same = k.valid && k.derive_sun == run.derive_sun &&
                    k.derive_water == run.derive_water && same_bits(k.no2, run.no2);
        for (int i = 0; i < 4 && same; ++i) // all but the longitude
            same = same_bits(k.site[i], site[i]);
        if (!same) {
            k.valid = false; // while the state is formed
            start_run(k.start, run.derive_sun, run.derive_water, s.utc, s.latit, s.longit, s.altit,
                      s.zone, run.no2);
            std::memcpy(k.site, site, sizeof site);
            k.derive_sun = run.derive_sun;
            k.derive_water = run.derive_water;
            k.no2 = run.no2;
            k.valid = true;
        }
        copy_state(ms, k.start);
        own_longitude(ms, k.site[4], s.longit);
    });
}

// The reset of the evaluation and the plane check, the first of the steps. False when the
// record ends there (invalid plane).
bool plane_check(const RecordSource &source, Evaluation &out) {
    out.reasons.clear();
    out.replaced = 0;
    out.typical = 0;
    if (source.plane != nullptr &&
        !plane_valid(source.plane->tilt, source.plane->surface_azimuth, out.reasons)) {
        out.outcome = RecordOutcome::invalid_plane;
        out.geometry = kNoGeometry;
        out.plane = kNoPlane;
        return false;
    }
    return true;
}

} // namespace

void site_floats(const SiteValues &s, float out[5]) {
    out[0] = s.latit;
    out[1] = s.altit;
    out[2] = s.zone;
    out[3] = s.utc ? 1.0f : 0.0f;
    out[4] = s.longit;
}

float altitude_km(double metres) {
    return f32(metres / 1000.0);
}

void setup_run(RunSetup &run, bool derive_sun, bool derive_water, const SiteValues &site, float no2,
               double aod_wavelength, const char *aod_name, SkyDiffuse sky, std::uint32_t typical,
               Wanted wanted) {
    start_run(run.start, derive_sun, derive_water, site.utc, site.latit, site.longit, site.altit,
              site.zone, no2);
    run.derive_sun = derive_sun;
    run.derive_water = derive_water;
    run.no2 = no2;
    run.aod_wavelength = aod_wavelength;
    run.aod_name = aod_name;
    run.sky = sky;
    // The water derived from temperature and humidity stays derived.
    run.typical = typical & kTypicalInputs & ~(derive_water ? 1u << W : 0u);
    run.wanted = wanted;
    run.start.azimuth_wanted = wanted.geometry ? 1 : 0;
    run.start.night_zenith_wanted = wanted.night_zenith || wanted.geometry ? 1 : 0;
}

bool begin_record(ModelState &ms, const RunSetup &run, const RecordSource &source,
                  Evaluation &out) {
    if (!plane_check(source, out)) return false;
    if (source.site != nullptr) {
        start_site(ms, run, *source.site);
    } else {
        copy_state(ms, run.start);
    }
    // The sun's azimuth only where the geometry or a plane shows it.
    ms.azimuth_wanted = run.start.azimuth_wanted != 0 || source.plane != nullptr ? 1 : 0;
    // The apparent zenith angle of a night record where it, the geometry or a plane shows.
    ms.night_zenith_wanted = run.start.night_zenith_wanted != 0 || source.plane != nullptr ? 1 : 0;
    return true;
}

bool begin_from_state(ModelState &ms, const ModelState &state, float state_longit,
                      const RecordSource &source, Evaluation &out) {
    if (!plane_check(source, out)) return false;
    copy_state(ms, state);
    if (source.site != nullptr) own_longitude(ms, state_longit, source.site->longit);
    return true;
}

bool finish_to_sun(ModelState &ms, const RunSetup &run, const RecordSource &source,
                   Evaluation &out) {
    if (source.has_offset) offset_zone(ms, source.offset);
    if (run.typical != 0) typical_inputs(ms, run.typical, out);
    // The optical depth loaded into beta, unless the typical atmosphere gave the turbidity.
    if (run.aod_name != nullptr && (run.typical >> BETA & 1u) == 0) {
        const float aod = ms.beta;
        if (!beta_from_aod(ms, aod, run.aod_wavelength)) {
            out.outcome = RecordOutcome::rejected;
            out.replaced = ms.replaced;
            append_aod_reason(out.reasons, run.aod_name, aod);
            out.geometry = kNoGeometry;
            out.plane = kNoPlane;
            return false;
        }
    }
    record_accept(ms);
    if (ms.flag2 == 1) {
        out.outcome = RecordOutcome::rejected;
        out.replaced = ms.replaced;
        append_rejection_reasons(ms, out.reasons);
        out.geometry = kNoGeometry;
        out.plane = kNoPlane;
        return false;
    }
    record_defaults(ms);
    return true;
}

void finish_from_sun(ModelState &ms, const RunSetup &run, const RecordSource &source,
                     Evaluation &out) {
    out.outcome = run.wanted.aod && run.wanted.illuminance_par
                      ? record_from_sun(ms)
                      : record_from_sun(ms, run.wanted.aod, run.wanted.illuminance_par);
    out.replaced = ms.replaced;
    if (!run.wanted.geometry && source.plane == nullptr) {
        out.geometry = kNoGeometry;
        out.plane = kNoPlane;
        return;
    }
    const RecordGeometry g = record_geometry_of(ms, run.derive_sun, out.outcome);
    out.geometry = run.wanted.geometry ? g : kNoGeometry;
    out.plane = source.plane != nullptr ? record_plane_of(ms, g, out.outcome, source.plane->tilt,
                                                          source.plane->surface_azimuth, run.sky)
                                        : kNoPlane;
}

void finish_record(ModelState &ms, const RunSetup &run, const RecordSource &source,
                   Evaluation &out) {
    if (finish_to_sun(ms, run, source, out)) finish_from_sun(ms, run, source, out);
}

} // namespace clearsky::detail

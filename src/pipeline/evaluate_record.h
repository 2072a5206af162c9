// The one evaluation of a record, for every client (the library, the table program and, through
// the library, the Python package and the page): the steps in one fixed order over a record
// passed by reference, returning the outcome, the reasons, the geometry and the plane. A client
// loads its record's values and formats what comes back; it evaluates nothing itself.
//
// The order: the plane check, the site start (the record's own site, or the run's start
// state), the field load, the offset's zone rule, the typical atmosphere's values for the
// inputs the run takes from it, the optical depth to beta, the record steps of run_record, then
// the geometry and the plane.
#pragma once

#include "derived/plane.h"
#include "pipeline/geometry.h"
#include "pipeline/pipeline.h"
#include "record/model_state.h"

#include <cstdint>
#include <string>

namespace clearsky::detail {

// A site as a run gives it: latitude and longitude [deg], elevation [km], time zone [h east],
// or universal time with `utc`.
struct SiteValues {
    float latit, longit, altit, zone;
    bool utc;
};

// A site's values as a kept start state compares them: latitude, elevation, zone, universal
// time (0 or 1), and last the longitude, the one value in which such a state may differ.
void site_floats(const SiteValues &s, float out[5]);

// The altitude [m] as the model holds it: kilometres in single precision, f32(metres / 1000).
float altitude_km(double metres);

// A tilted plane: tilt and the azimuth its normal faces [deg].
struct PlaneValues {
    float tilt, surface_azimuth;
};

// The values of the typical atmosphere that a record took (NaN where none was taken).
struct TypicalValues {
    float uo, aod550, alpha, w, p, rog;
};

// The inputs that the typical atmosphere may give, as bits of the input table
// (record_input::Index): the ozone, the turbidity (from its optical depth at 550 nm), both
// Angstrom exponents, the water, the pressure and the albedo.
extern const std::uint32_t kTypicalInputs;

// The optional outputs of a run; those not wanted are not computed and are left NaN.
struct Wanted {
    bool geometry = true;        // the sun's geometry (azimuth, true zenith, ...)
    bool aod = true;             // the broadband aerosol optical depth taua
    bool illuminance_par = true; // illuminance and PAR, on the horizontal and the plane
    // The apparent zenith angle of a record whose sun is below the horizon. Without it, the
    // geometry and a plane, such a record's zenith angle is not formed once the sun's height
    // alone shows the record is below the horizon, and it is left NaN.
    bool night_zenith = true;
};

// What holds for every record of a run.
struct RunSetup {
    ModelState start;          // the record at the start of every record at the run's site
    bool derive_sun = false;   // the sun from the date and time
    bool derive_water = false; // the water from temperature and humidity
    float no2 = 0;             // the NO2 column [atm-cm], for a record with a site of its own
    // The turbidity as an optical depth at this wavelength [um], loaded into beta; 0: beta.
    double aod_wavelength = 0;
    const char *aod_name = nullptr; // "aod500" or "aod550"
    SkyDiffuse sky = SkyDiffuse::isotropic;
    std::uint32_t typical = 0; // the inputs taken from the typical atmosphere (kTypicalInputs)
    Wanted wanted;
};

// The run's setup: the start state at `site` and the rest as given. A turbidity given as an
// optical depth is named by `aod_name`, at `aod_wavelength` [um].
void setup_run(RunSetup &run, bool derive_sun, bool derive_water, const SiteValues &site, float no2,
               double aod_wavelength, const char *aod_name, SkyDiffuse sky, std::uint32_t typical,
               Wanted wanted);

// What a record brings besides its field values.
struct RecordSource {
    const SiteValues *site = nullptr;   // a site of its own; null: the run's
    const PlaneValues *plane = nullptr; // its plane; null: none
    bool has_offset = false;            // its clock is that of the zone `offset` [h east]
    float offset = 0;
};

// What an evaluation returns beside the record's values left in `ms`.
struct Evaluation {
    RecordOutcome outcome = RecordOutcome::ok;
    std::string reasons;          // rejected or invalid_plane: the causes, separated by "; "
    RecordGeometry geometry;      // set unless rejected or invalid_plane (NaN when not wanted)
    RecordPlane plane;            // set with a plane unless rejected or invalid_plane
    std::uint32_t replaced = 0;   // the inputs that a rule replaced (replaced_input bits)
    std::uint32_t typical = 0;    // the inputs taken from the typical atmosphere
    TypicalValues typical_values; // the values taken, NaN where none; set only when typical is
};

// The steps before the field load: the plane check and the site start. False when the record
// ends there (invalid plane).
bool begin_record(ModelState &ms, const RunSetup &run, const RecordSource &source, Evaluation &out);

// The steps after it: the zone rule, the typical atmosphere, the optical depth, the record
// steps, the geometry and the plane.
void finish_record(ModelState &ms, const RunSetup &run, const RecordSource &source,
                   Evaluation &out);

// begin_record for a record whose steps up to the sun (finish_to_sun) would form `state`, as
// they did for a record of the same values, site and plane's presence but for the month, day,
// hour and the longitude `state_longit` [deg]: the plane check, then `state` with the record's
// own longitude and its range rule. The caller puts in the month, day and hour and goes on
// with finish_from_sun.
bool begin_from_state(ModelState &ms, const ModelState &state, float state_longit,
                      const RecordSource &source, Evaluation &out);

// finish_record in two: the steps up to the sun (the zone rule, the typical atmosphere, the
// optical depth, the record test, the silent defaults and the station pressure), false when
// the record ends there (rejected), and the steps from the universal time and the sun on.
bool finish_to_sun(ModelState &ms, const RunSetup &run, const RecordSource &source,
                   Evaluation &out);
void finish_from_sun(ModelState &ms, const RunSetup &run, const RecordSource &source,
                     Evaluation &out);

// The one evaluation: `load(ms)` puts the record's values into the start state.
template <class Load>
void evaluate_record(ModelState &ms, const RunSetup &run, const RecordSource &source,
                     const Load &load, Evaluation &out) {
    if (!begin_record(ms, run, source, out)) return;
    load(ms);
    finish_record(ms, run, source, out);
}

} // namespace clearsky::detail

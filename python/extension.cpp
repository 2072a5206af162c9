// The compiled part of the Python package: numpy arrays in, the library's evaluation of each
// record, numpy arrays out. The Python layer (clearsky/_irradiance.py) names the arguments,
// checks them and broadcasts them; this module reads the broadcast views element by element
// (float32 or float64 values, times as int64 nanoseconds of universal time), takes each
// record's values straight into the library's evaluation, block by block on the library's
// scheduler, and writes only the values asked for into float32 arrays, with the GIL released.
#include "clearsky/clearsky.hpp"
#include "library/blocks.h"
#include "library/prepared.h"
#include "pipeline/geometry.h"
#include "record/inputs.h"
#include "record/results.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace py = pybind11;
namespace detail = clearsky::detail;

namespace {

// How an input's elements are turned into the record's float.
enum class Kind {
    f32,          // float32 as it is
    f64,          // float64 rounded once to float32
    metres_to_km, // float64 metres, the float32 nearest to the number of km
    time_ns,      // int64 nanoseconds since 1970-01-01T00:00 UT
};

// What an input gives: one of the record's values (detail::kRecordValues of them), the time
// (its date and hour), a value of the site or of the plane.
enum class Target { value, time, latitude, longitude, elevation, tilt, surface_azimuth };

struct FieldName {
    const char *name;
    Target target;
    int value = -1; // the place among the record's values, for Target::value
};
#define CLEARSKY_EXTENSION_FIELD(index, field, fallback, unit, prompt)                             \
    {#field, Target::value, detail::record_input::index},
const FieldName kFields[] = {
    CLEARSKY_RECORD_INPUTS(CLEARSKY_EXTENSION_FIELD){"aod", Target::value, detail::kAodValue},
    {"time", Target::time},
    {"latitude", Target::latitude},
    {"longitude", Target::longitude},
    {"elevation", Target::elevation},
    {"tilt", Target::tilt},
    {"surface_azimuth", Target::surface_azimuth},
};
#undef CLEARSKY_EXTENSION_FIELD

// The same values as members of the library's Record, whose defaults a record starts from.
#define CLEARSKY_EXTENSION_MEMBER(index, field, fallback, unit, prompt) &clearsky::Record::field,
const float clearsky::Record::*const kRecordMembers[detail::kRecordValues] = {
    CLEARSKY_RECORD_INPUTS(CLEARSKY_EXTENSION_MEMBER) & clearsky::Record::aod};
#undef CLEARSKY_EXTENSION_MEMBER

// One input: its field, element type and byte strides over the broadcast shape.
struct Input {
    const FieldName *field;
    Kind kind;
    const char *data;
    std::vector<std::ptrdiff_t> strides;
};

// The float32 nearest to `metres` / 1000. Rounding the double quotient once more to float32
// gives it: 1000 * m, for m halfway between two floats, is a double itself (35 bits), and
// every other double lies too far from it for its quotient to round to m.
float km_of_metres(double metres) {
    return static_cast<float>(metres / 1000.0);
}

// The calendar date of a day count since 1970-01-01 (proleptic Gregorian).
void civil_from_days(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Year, month, day and decimal hour of universal time, as the table program reads an ISO time
// ending in Z: the hour is the second of the day over 3600, in double, stored as float.
struct Date {
    float year = 0, month = 0, day = 0, hour = 0;
};

// The last time converted and its date, since times mostly come in order (and the records of
// a grid's row share one), and the last day converted, which a series holds many times of.
struct TimeCache {
    bool valid = false;
    std::int64_t ns = 0;
    Date date;
    std::int64_t days = std::numeric_limits<std::int64_t>::min();
    float year = 0, month = 0, day = 0;
};

Date date_of(std::int64_t ns, TimeCache &cache) {
    constexpr std::int64_t ns_per_day = 86400LL * 1000000000LL;
    std::int64_t days = ns / ns_per_day;
    std::int64_t of_day = ns % ns_per_day;
    if (of_day < 0) {
        of_day += ns_per_day;
        --days;
    }
    if (days != cache.days) {
        std::int64_t y;
        unsigned m, d;
        civil_from_days(days, y, m, d);
        cache.days = days;
        cache.year = static_cast<float>(y);
        cache.month = static_cast<float>(m);
        cache.day = static_cast<float>(d);
    }
    Date date;
    date.year = cache.year;
    date.month = cache.month;
    date.day = cache.day;
    // Whole seconds, as every time of the table program has, divide exactly as integers.
    constexpr std::int64_t ns_per_s = 1000000000;
    const std::int64_t whole_seconds = of_day / ns_per_s;
    const double seconds = of_day % ns_per_s == 0 ? static_cast<double>(whole_seconds)
                                                  : static_cast<double>(of_day) / 1e9;
    date.hour = static_cast<float>(seconds / 3600.0);
    return date;
}

const Date &cached_date(std::int64_t ns, TimeCache &cache) {
    if (!cache.valid || cache.ns != ns) {
        cache.date = date_of(ns, cache);
        cache.ns = ns;
        cache.valid = true;
    }
    return cache.date;
}

float value_at(const Input &in, const char *p) {
    switch (in.kind) {
    case Kind::f32: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case Kind::f64: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v);
    }
    case Kind::metres_to_km: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return km_of_metres(v);
    }
    case Kind::time_ns:
        break;
    }
    return 0;
}

// A record as the evaluation takes it: its input values, its site and its plane.
struct RecordValues {
    float values[detail::kRecordValues];
    detail::SiteValues site;
    detail::PlaneValues plane;
};

void set_date(RecordValues &r, const Date &date) {
    r.values[detail::record_input::YEAR] = date.year;
    r.values[detail::record_input::MONTH] = date.month;
    r.values[detail::record_input::DAY] = date.day;
    r.values[detail::record_input::HOUR] = date.hour;
}

// Where store(r, f, v) puts a value: the member of `r` that the field names (null for the time).
float *place_of(RecordValues &r, const FieldName &f) {
    switch (f.target) {
    case Target::value:
        return &r.values[f.value];
    case Target::latitude:
        return &r.site.latit;
    case Target::longitude:
        return &r.site.longit;
    case Target::elevation:
        return &r.site.altit;
    case Target::tilt:
        return &r.plane.tilt;
    case Target::surface_azimuth:
        return &r.plane.surface_azimuth;
    case Target::time:
        break;
    }
    return nullptr;
}

// The elevation in km goes to the site as it is: the library's site in metres, km * 1000
// (exact in double), gives the same km back, f32(m / 1000).
void store(RecordValues &r, const FieldName &f, float v) {
    if (float *place = place_of(r, f)) *place = v;
}

// The results: the zenith angle, the ten of the console's report in its order, the geometry,
// and, with a plane, the plane's values; each NaN where the library leaves it so.
constexpr int kModelValues = 1 + detail::kResultCount;
constexpr int kGeometryValues = detail::kGeometryCount;
constexpr int kPlaneValues = detail::kPlaneCount;
constexpr int kValues = kModelValues + kGeometryValues + kPlaneValues;

// Every value's name in the order of the output block (the names are the library's).
std::vector<std::string> value_names() {
    std::vector<std::string> v = {"z"};
    const clearsky::ResultQuantity *tables[] = {clearsky::result_quantities(),
                                                clearsky::geometry_quantities(),
                                                clearsky::plane_quantities()};
    const std::size_t counts[] = {clearsky::result_count, clearsky::geometry_count,
                                  clearsky::plane_count};
    for (int t = 0; t < 3; ++t)
        for (std::size_t k = 0; k < counts[t]; ++k)
            v.emplace_back(tables[t][k].name);
    return v;
}

// Where each value of an evaluated record is found, in the order of value_names(): the
// zenith angle where the sun was placed, the model's results where it was modelled, the
// geometry and the plane's values as the pipeline left them (NaN where it did not set them).
struct ValueSource {
    enum { zenith, result, geometry, plane } from;
    float detail::ModelState::*model = nullptr;
    float detail::RecordGeometry::*geometry_member = nullptr;
    float detail::RecordPlane::*plane_member = nullptr;
};

std::vector<ValueSource> value_sources() {
    using G = detail::RecordGeometry;
    using P = detail::RecordPlane;
    // The members in the order of detail::geometry_values and detail::plane_values.
    float G::*const geometry[kGeometryValues] = {&G::azimuth,   &G::zenith,  &G::apparent_elevation,
                                                 &G::dni_extra, &G::airmass, &G::radius};
    float P::*const plane[kPlaneValues] = {&P::aoi,
                                           &P::poa_global,
                                           &P::poa_direct,
                                           &P::poa_sky_diffuse,
                                           &P::poa_ground_diffuse,
                                           &P::poa_par,
                                           &P::poa_illuminance};
    std::vector<ValueSource> v;
    v.push_back({ValueSource::zenith});
    for (int r = 0; r < detail::kResultCount; ++r)
        v.push_back({ValueSource::result, detail::result_fields[r].field});
    for (float G::*m : geometry)
        v.push_back({ValueSource::geometry, nullptr, m});
    for (float P::*m : plane)
        v.push_back({ValueSource::plane, nullptr, nullptr, m});
    return v;
}
const std::vector<ValueSource> kValueSources = value_sources();

// value_of for one thread's record and evaluation: the float that holds the value, and the
// outcomes that keep it (else NaN).
struct RowSource {
    const float *value;
    enum { always, modelled, placed } when;
};

RowSource row_source(const ValueSource &source, const detail::ModelState &ms,
                     const detail::Evaluation &e) {
    switch (source.from) {
    case ValueSource::zenith:
        return {&ms.z, RowSource::placed};
    case ValueSource::result:
        return {&(ms.*source.model), RowSource::modelled};
    case ValueSource::geometry:
        return {&(e.geometry.*source.geometry_member), RowSource::always};
    case ValueSource::plane:
        return {&(e.plane.*source.plane_member), RowSource::always};
    }
    return {&ms.z, RowSource::placed};
}

// The typical values in the order of the returned block.
constexpr int kTypicalValues = 6;
double clearsky::Atmosphere::*const kTypicalMembers[kTypicalValues] = {
    &clearsky::Atmosphere::ozone,
    &clearsky::Atmosphere::aod550,
    &clearsky::Atmosphere::angstrom_exponent,
    &clearsky::Atmosphere::precipitable_water,
    &clearsky::Atmosphere::pressure,
    &clearsky::Atmosphere::albedo,
};

// Everything one evaluation needs, with no Python object in it.
struct Job {
    clearsky::Run run;
    std::unique_ptr<detail::Prepared> prepared; // made once the run holds every fixed value
    std::vector<Input> inputs;
    std::vector<std::ptrdiff_t> shape;
    std::size_t count = 0;
    RecordValues start; // every record before its own values: the inputs that hold one value
                        // for every record are set here once
    bool site_per_record = false;
    bool plane = false;                          // each record has a plane
    int values = kModelValues + kGeometryValues; // the values that may be asked (plane: all)
    std::vector<int> rows;                       // the values written, by place in the table
    std::vector<float *> out;                    // the row of each
    std::vector<ValueSource> sources;            // and where each is found
    std::uint8_t *status = nullptr;
    std::uint32_t *replaced = nullptr; // each record's bit set of the replaced inputs
    // With typical inputs: each record's bit set of the inputs taken from the typical
    // atmosphere, and the values taken (kTypicalValues blocks of `count`, NaN where none).
    std::uint32_t *typical = nullptr;
    double *typical_values = nullptr;
};

// A position in the broadcast shape with the byte offset of every input.
struct Cursor {
    std::vector<std::ptrdiff_t> index;
    std::vector<std::ptrdiff_t> offset;

    Cursor(const Job &job, std::size_t flat) : index(job.shape.size()), offset(job.inputs.size()) {
        for (std::size_t d = job.shape.size(); d-- > 0;) {
            index[d] = static_cast<std::ptrdiff_t>(flat % static_cast<std::size_t>(job.shape[d]));
            flat /= static_cast<std::size_t>(job.shape[d]);
        }
        for (std::size_t k = 0; k < job.inputs.size(); ++k)
            for (std::size_t d = 0; d < job.shape.size(); ++d)
                offset[k] += index[d] * job.inputs[k].strides[d];
    }

    void advance(const Job &job) {
        for (std::size_t d = job.shape.size(); d-- > 0;) {
            for (std::size_t k = 0; k < job.inputs.size(); ++k)
                offset[k] += job.inputs[k].strides[d];
            if (++index[d] < job.shape[d]) return;
            for (std::size_t k = 0; k < job.inputs.size(); ++k)
                offset[k] -= job.inputs[k].strides[d] * job.shape[d];
            index[d] = 0;
        }
    }
};

// What one thread keeps from block to block: the model's state and the evaluation of the
// record at hand, the last time converted, and the status texts of the rejected records with
// their places.
struct ThreadState {
    detail::ModelState ms;
    detail::Evaluation e;
    detail::KeptBeforeSun kept; // the last record's state before its sun
    TimeCache time_cache;
    std::vector<std::pair<std::size_t, std::string>> reasons;
};

// Evaluates the records [first, end) of the job on this thread, each from its input columns
// straight into the pipeline, and writes the values asked for (NaN where the library leaves
// them so), the statuses and the bit sets.
//
// The values of kTile records are gathered row by row in the thread's tile and copied into
// their rows together: one store stream at a time instead of one for every asked row.
constexpr std::size_t kTile = 64;

void evaluate_block(const Job &job, std::size_t first, std::size_t end, ThreadState &state) {
    const detail::Prepared &p = *job.prepared;
    const std::size_t rows = job.rows.size();
    float tile[kValues * kTile];
    std::size_t tile_first = first;
    auto flush = [&](std::size_t tile_end) {
        for (std::size_t k = 0; k < rows; ++k)
            std::memcpy(job.out[k] + tile_first, tile + k * kTile,
                        (tile_end - tile_first) * sizeof(float));
        tile_first = tile_end;
    };
    Cursor at(job, first);
    // Every record sets the same values from its inputs and leaves the others as the start
    // record has them, so the record is started once for the block.
    RecordValues r = job.start;
    const std::size_t inputs = job.inputs.size();
    std::vector<float *> places(inputs);
    for (std::size_t k = 0; k < inputs; ++k)
        places[k] = place_of(r, *job.inputs[k].field);
    // Each asked row's value in the evaluated record, and whether the outcome keeps it.
    std::vector<RowSource> row_sources(rows);
    for (std::size_t k = 0; k < rows; ++k)
        row_sources[k] = row_source(job.sources[k], state.ms, state.e);
    for (std::size_t j = first; j < end; ++j) {
        if (j - tile_first == kTile) flush(j);
        for (std::size_t k = 0; k < inputs; ++k) {
            const Input &in = job.inputs[k];
            const char *ptr = in.data + at.offset[k];
            if (in.kind == Kind::time_ns) {
                std::int64_t ns;
                std::memcpy(&ns, ptr, sizeof ns);
                set_date(r, cached_date(ns, state.time_cache));
            } else {
                *places[k] = value_at(in, ptr);
            }
        }
        at.advance(job);
        detail::evaluate_values(state.ms, state.e, p, r.values,
                                job.site_per_record ? &r.site : nullptr,
                                job.plane ? &r.plane : nullptr, &state.kept);
        const detail::Evaluation &e = state.e;
        const bool modelled = e.outcome == detail::RecordOutcome::ok;
        const bool placed = modelled || e.outcome == detail::RecordOutcome::sun_below_horizon ||
                            e.outcome == detail::RecordOutcome::zenith_out_of_range;
        float *at_tile = tile + (j - tile_first);
        for (std::size_t k = 0; k < rows; ++k) {
            const RowSource &source = row_sources[k];
            const bool kept = source.when == RowSource::always ||
                              (source.when == RowSource::modelled ? modelled : placed);
            at_tile[k * kTile] = kept ? *source.value : std::numeric_limits<float>::quiet_NaN();
        }
        if (job.status != nullptr)
            job.status[j] = static_cast<std::uint8_t>(detail::status_of(e.outcome));
        job.replaced[j] = e.replaced;
        if (job.typical != nullptr) {
            job.typical[j] = e.typical;
            const float none = std::numeric_limits<float>::quiet_NaN();
            const detail::TypicalValues &t = e.typical_values;
            const float taken[kTypicalValues] = {t.uo, t.aod550, t.alpha, t.w, t.p, t.rog};
            for (int k = 0; k < kTypicalValues; ++k)
                job.typical_values[static_cast<std::size_t>(k) * job.count + j] =
                    static_cast<double>(e.typical != 0 ? taken[k] : none);
        }
        if (e.outcome == detail::RecordOutcome::rejected ||
            e.outcome == detail::RecordOutcome::invalid_plane)
            state.reasons.emplace_back(j, std::string(detail::outcome_text(e.outcome)) + ": " +
                                              e.reasons);
    }
    flush(end);
}

// Thrown on the calling thread when the Python handler of a signal that arrived has raised
// (Ctrl-C: KeyboardInterrupt is then set), so that every thread stops at its next block.
struct Interrupted {};

// The interpreter's main thread, the only one on which Python runs signal handlers.
unsigned long main_thread_id = 0;

// Evaluates the records on `threads` threads (0: one per core) with the library's scheduler:
// each thread takes block after block of records, so that a thread that runs late (on a busy
// machine) takes fewer blocks instead of holding up the others. Called without the GIL. With
// `watch_signals` the calling thread takes the GIL before each of its blocks (every few
// milliseconds) to run the handlers of signals that have arrived, and throws Interrupted when
// one raises. Returns the status texts of the rejected records with their places.
std::vector<std::pair<std::size_t, std::string>> run_job(const Job &job, unsigned threads,
                                                         bool watch_signals) {
    const unsigned n = clearsky::detail::block_threads(job.count, threads);
    std::vector<ThreadState> states(n);
    clearsky::detail::run_blocks(job.count, n, [&](unsigned t, std::size_t begin, std::size_t end) {
        if (t == 0 && watch_signals) {
            py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() != 0) throw Interrupted{};
        }
        evaluate_block(job, begin, end, states[t]);
    });
    std::vector<std::pair<std::size_t, std::string>> all;
    for (ThreadState &s : states)
        for (auto &e : s.reasons)
            all.push_back(std::move(e));
    return all;
}

clearsky::Sun sun_of(const std::string &s) {
    if (s == "zenith") return clearsky::Sun::zenith;
    if (s == "date") return clearsky::Sun::date;
    throw py::value_error("sun must be 'zenith' or 'date', not '" + s + "'");
}

clearsky::Water water_of(const std::string &s) {
    if (s == "given") return clearsky::Water::given;
    if (s == "temperature_humidity") return clearsky::Water::temperature_humidity;
    throw py::value_error("water must be 'given' or 'temperature_humidity', not '" + s + "'");
}

clearsky::Turbidity turbidity_of(const std::string &s) {
    if (s == "beta") return clearsky::Turbidity::beta;
    if (s == "aod500") return clearsky::Turbidity::aod500;
    if (s == "aod550") return clearsky::Turbidity::aod550;
    throw py::value_error("turbidity must be 'beta', 'aod500' or 'aod550', not '" + s + "'");
}

clearsky::Transposition transposition_of(const std::string &s) {
    clearsky::Transposition t = clearsky::Transposition::isotropic;
    if (clearsky::transposition_of(s, t)) return t;
    throw py::value_error("transposition must be 'isotropic', 'haydavies' or 'perez', not '" + s +
                          "'");
}

// The job of a call: the run, and the shape of the broadcast records.
Job make_job(const std::vector<py::ssize_t> &shape, const std::string &sun,
             const std::string &water, const std::string &turbidity, float latitude,
             float longitude, float elevation, float no2, bool plane,
             const std::string &transposition, std::uint32_t typical, bool geometry, bool aod,
             bool illuminance_par) {
    Job job;
    job.run.transposition = transposition_of(transposition);
    if (plane) {
        job.plane = true;
        job.values = kValues;
    }
    job.run.sun = sun_of(sun);
    job.run.water = water_of(water);
    job.run.turbidity = turbidity_of(turbidity);
    job.run.site.latitude = latitude;
    job.run.site.longitude = longitude;
    job.run.site.altitude = static_cast<double>(elevation) * 1000.0;
    job.run.site.utc = true;
    job.run.typical.bits = typical;
    job.run.outputs.geometry = geometry;
    // Without the geometry and a plane the block ends with the model's values.
    if (!geometry && !plane) job.values = kModelValues;
    job.run.outputs.aod = aod;
    job.run.outputs.illuminance_par = illuminance_par;
    job.run.no2 = no2;
    // Every record starts from the library's Record defaults and its default plane.
    const clearsky::Record defaults;
    for (int k = 0; k < detail::kRecordValues; ++k)
        job.start.values[k] = defaults.*kRecordMembers[k];
    const clearsky::Plane default_plane;
    job.start.plane = {default_plane.tilt, default_plane.azimuth};
    job.count = 1;
    for (py::ssize_t n : shape) {
        if (n < 0) throw py::value_error("negative length in shape");
        job.shape.push_back(n);
        job.count *= static_cast<std::size_t>(n);
    }

    return job;
}

// A value that is the same for every record: in the start record, or, for the site, in the
// run (the elevation in km as the library's metres, km * 1000, exact in double).
void store_fixed(Job &job, const FieldName &f, float v) {
    switch (f.target) {
    case Target::latitude:
        job.run.site.latitude = v;
        break;
    case Target::longitude:
        job.run.site.longitude = v;
        break;
    case Target::elevation:
        job.run.site.altitude = static_cast<double>(v) * 1000.0;
        break;
    default:
        store(job.start, f, v);
        break;
    }
}

// Each input array of `inputs` as the job reads it; a value that is the same for every record
// is set once instead. Returns the arrays read, which the job's inputs point into.
std::vector<py::array> add_inputs(Job &job, const py::dict &inputs, bool plane) {
    const std::vector<std::ptrdiff_t> &shape = job.shape;
    std::vector<py::array> held;
    for (const auto &item : inputs) {
        const std::string name = py::str(item.first);
        if (!py::isinstance<py::array>(item.second))
            throw py::type_error("input " + name + " is not a numpy array");
        py::array a = py::reinterpret_borrow<py::array>(item.second);
        Input in{};
        std::string field_name = name;
        if (name == "elevation_m") field_name = "elevation";
        for (const FieldName &f : kFields)
            if (field_name == f.name) in.field = &f;
        if (in.field == nullptr) throw py::value_error("unknown input " + name);
        const bool of_plane =
            in.field->target == Target::tilt || in.field->target == Target::surface_azimuth;
        if (of_plane && !plane) throw py::value_error("input " + name + " without a plane");
        const char kind = a.dtype().kind();
        const py::ssize_t size = a.dtype().itemsize();
        if (in.field->target == Target::time) {
            if (kind != 'i' || size != 8) throw py::type_error("time must be int64 nanoseconds");
            in.kind = Kind::time_ns;
        } else if (name == "elevation_m") {
            if (kind != 'f' || size != 8) throw py::type_error("elevation_m must be float64");
            in.kind = Kind::metres_to_km;
        } else if (kind == 'f' && size == 4) {
            in.kind = Kind::f32;
        } else if (kind == 'f' && size == 8) {
            in.kind = Kind::f64;
        } else {
            throw py::type_error("input " + name + " must be float32 or float64");
        }
        if (a.ndim() != static_cast<py::ssize_t>(shape.size()))
            throw py::value_error("input " + name + " does not have the broadcast shape");
        for (std::size_t d = 0; d < shape.size(); ++d) {
            if (a.shape(static_cast<py::ssize_t>(d)) != shape[d])
                throw py::value_error("input " + name + " does not have the broadcast shape");
            in.strides.push_back(a.strides(static_cast<py::ssize_t>(d)));
        }
        in.data = static_cast<const char *>(a.data());
        // A value that is the same for every record is set once: in the start record, or,
        // for the site, in the run.
        if (job.count > 0 &&
            std::all_of(in.strides.begin(), in.strides.end(), [](auto s) { return s == 0; })) {
            if (in.kind == Kind::time_ns) {
                std::int64_t ns;
                std::memcpy(&ns, in.data, sizeof ns);
                TimeCache unused;
                set_date(job.start, date_of(ns, unused));
            } else {
                store_fixed(job, *in.field, value_at(in, in.data));
            }
            continue;
        }
        const Target t = in.field->target;
        if (t == Target::latitude || t == Target::longitude || t == Target::elevation)
            job.site_per_record = true;
        job.inputs.push_back(std::move(in));
        held.push_back(std::move(a));
    }

    return held;
}

// The arrays that a call returns, which the job writes.
struct Outputs {
    py::array_t<float> values;
    std::vector<std::uint8_t> codes; // each record's Status
    py::array_t<std::uint32_t> replaced, typical_bits;
    py::array_t<double> typical_values;
};

Outputs allocate_outputs(Job &job, const std::vector<py::ssize_t> &shape, bool statuses) {
    Outputs out;
    // The values asked for in one block, value after value, so that a large result is one
    // allocation (and, from 4 MiB on, on huge pages) rather than one for each.
    std::vector<py::ssize_t> block_shape{static_cast<py::ssize_t>(job.rows.size())};
    block_shape.insert(block_shape.end(), shape.begin(), shape.end());
    out.values = py::array_t<float>(block_shape);
    job.out.clear();
    for (std::size_t k = 0; k < job.rows.size(); ++k)
        job.out.push_back(out.values.mutable_data() + k * job.count);
    // The statuses only for a call that returns them.
    job.status = nullptr;
    if (statuses) {
        out.codes.resize(job.count);
        job.status = out.codes.data();
    }
    out.replaced = py::array_t<std::uint32_t>(shape);
    job.replaced = out.replaced.mutable_data();
    if (job.run.typical.bits != 0) {
        out.typical_bits = py::array_t<std::uint32_t>(shape);
        std::vector<py::ssize_t> typical_shape{kTypicalValues};
        typical_shape.insert(typical_shape.end(), shape.begin(), shape.end());
        out.typical_values = py::array_t<double>(typical_shape);
        job.typical = out.typical_bits.mutable_data();
        job.typical_values = out.typical_values.mutable_data();
    }
    return out;
}

// Runs the job without the GIL; returns the status texts of the rejected records with their
// places, or throws what a signal's handler raised.
std::vector<std::pair<std::size_t, std::string>> run_unlocked(const Job &job, int threads) {
    std::vector<std::pair<std::size_t, std::string>> reasons;
    const bool main_thread = PyThread_get_thread_ident() == main_thread_id;
    bool interrupted = false;
    {
        py::gil_scoped_release unlocked;
        try {
            if (job.count > 0) reasons = run_job(job, static_cast<unsigned>(threads), main_thread);
        } catch (const Interrupted &) {
            interrupted = true;
        }
    }
    if (interrupted) throw py::error_already_set(); // what the signal's handler raised

    return reasons;
}

// Each record's status as an index into `texts`, the texts as the library words them.
py::array_t<std::int32_t>
status_codes(const Job &job, const std::vector<std::uint8_t> &codes,
             const std::vector<std::pair<std::size_t, std::string>> &reasons,
             const std::vector<py::ssize_t> &shape, py::list &texts) {
    // The statuses as codes into a list of texts as the library words them: ok, sun below
    // horizon and zenith out of range first, then one text for each distinct set of causes of
    // a rejected record or of an invalid plane (and "not evaluated", which no record should
    // have).
    constexpr int kStatuses = static_cast<int>(clearsky::Status::not_evaluated) + 1;
    auto text_of = [](clearsky::Status status) {
        clearsky::Result r;
        r.status = status;
        return clearsky::status_text(r);
    };
    auto with_causes = [](int code) {
        return code == static_cast<int>(clearsky::Status::rejected) ||
               code == static_cast<int>(clearsky::Status::invalid_plane);
    };
    std::int32_t fixed[kStatuses];
    for (int k = 0; k < kStatuses; ++k)
        fixed[k] = -1;
    for (clearsky::Status st : {clearsky::Status::ok, clearsky::Status::sun_below_horizon,
                                clearsky::Status::zenith_out_of_range}) {
        fixed[static_cast<int>(st)] = static_cast<std::int32_t>(py::len(texts));
        texts.append(py::str(text_of(st)));
    }
    py::array_t<std::int32_t> status(shape);
    std::int32_t *cells = status.mutable_data();
    for (std::size_t j = 0; j < job.count; ++j) {
        const int code = std::min<int>(codes[j], kStatuses - 1);
        if (fixed[code] < 0 && !with_causes(code)) {
            fixed[code] = static_cast<std::int32_t>(py::len(texts));
            texts.append(py::str(text_of(static_cast<clearsky::Status>(code))));
        }
        cells[j] = fixed[code];
    }
    std::unordered_map<std::string, std::int32_t> causes;
    for (const auto &r : reasons) {
        auto found = causes.find(r.second);
        if (found == causes.end()) {
            found = causes.emplace(r.second, static_cast<std::int32_t>(py::len(texts))).first;
            texts.append(py::str(r.second));
        }
        cells[r.first] = found->second;
    }
    return status;
}

// evaluate(shape, inputs, sun, water, turbidity, latitude, longitude, elevation, no2, threads,
//          plane, transposition, typical, geometry, aod, illuminance_par, rows, statuses)
// `inputs` maps record field names to arrays of exactly `shape` (broadcast views welcome):
// float32 or float64, "elevation_m" float64 metres, "time" int64 nanoseconds of UT; with
// `plane`, "tilt" and "surface_azimuth" (absent: 0 and 180 deg). `typical` is the bit set of
// the inputs taken from the typical atmosphere (bit k: INPUT_NAMES[k]; uo, beta, alfa1,
// alfa2, w, p and rog count); without `geometry` the geometry values, without `aod` taua, and
// without `illuminance_par` the illuminance and PAR values (the plane's too) are NaN, not
// computed; the other values keep their bits. `rows` lists the values to return by their
// places in VALUE_NAMES, in the order of the returned block (None: all that the call has:
// the plane's only with `plane`; without `geometry` and `plane`, the 11 before the
// geometry's); the others are not written. Without `statuses` the status array is None and
// the list of texts empty.
// Returns (values, status, texts, replaced): a float32 array of shape (n, *shape), the values
// of `rows` in their order; an int32 array of
// `shape`, each record's status as an index into `texts`; a list of the status texts (str)
// that the records have; a uint32 array of `shape`, each record's bit set of the inputs that a
// rule replaced (bit k: INPUT_NAMES[k]). With `typical` not 0, two more: a uint32 array of
// `shape`, each record's bit set of the inputs taken from the typical atmosphere, and a
// float64 array of shape (6, *shape), the values taken in the order of TYPICAL_NAMES (NaN
// where none was taken).
py::tuple evaluate(const std::vector<py::ssize_t> &shape, const py::dict &inputs,
                   const std::string &sun, const std::string &water, const std::string &turbidity,
                   float latitude, float longitude, float elevation, float no2, int threads,
                   bool plane, const std::string &transposition, std::uint32_t typical,
                   bool geometry, bool aod, bool illuminance_par,
                   const std::optional<std::vector<int>> &rows, bool statuses) {
    if (threads < 0) throw py::value_error("threads must be 0 (every core) or more");
    Job job = make_job(shape, sun, water, turbidity, latitude, longitude, elevation, no2, plane,
                       transposition, typical, geometry, aod, illuminance_par);
    if (rows) {
        for (const int r : *rows)
            if (r < 0 || r >= job.values)
                throw py::value_error("a row outside the values of the call: " + std::to_string(r));
        job.rows = *rows;
    } else {
        for (int r = 0; r < job.values; ++r)
            job.rows.push_back(r);
    }
    for (const int r : job.rows)
        job.sources.push_back(kValueSources[static_cast<std::size_t>(r)]);
    const std::vector<py::array> held = add_inputs(job, inputs, plane); // alive while unlocked
    // The fixed values are in the run now: the records' site and the run's preparation.
    job.start.site = detail::site_values(job.run.site);
    // The apparent zenith angle of a record below the horizon only where the call shows it
    // (row 0, "z"): nothing else that the call returns reads it, so without that row such a
    // record may be decided from the sun's height alone.
    job.prepared = std::make_unique<detail::Prepared>(
        job.run, std::find(job.rows.begin(), job.rows.end(), 0) != job.rows.end());
    Outputs out = allocate_outputs(job, shape, statuses);
    const auto reasons = run_unlocked(job, threads);
    py::list texts;
    py::object status = py::none();
    if (statuses) status = status_codes(job, out.codes, reasons, shape, texts);
    if (typical != 0)
        return py::make_tuple(out.values, status, texts, out.replaced, out.typical_bits,
                              out.typical_values);
    return py::make_tuple(out.values, status, texts, out.replaced);
}

// typical_atmosphere(days, latitude, longitude, altitude) -> a float64 array of shape (6, n):
// for each date (int64 days since 1970-01-01) the library's typical atmosphere at the site
// (latitude and longitude [deg], altitude [m]: float64 arrays of one value or one per date),
// in the order ozone [atm-cm], aod550, angstrom_exponent, precipitable_water [cm], pressure
// [hPa], albedo.
using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
py::array_t<double>
typical_atmosphere(const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> &days,
                   const Doubles &latitude, const Doubles &longitude, const Doubles &altitude) {
    const std::size_t n = static_cast<std::size_t>(days.size());
    const Doubles *site_values[] = {&latitude, &longitude, &altitude};
    for (const Doubles *a : site_values)
        if (a->size() != 1 && static_cast<std::size_t>(a->size()) != n)
            throw py::value_error("a site value must be one value or one per date");
    py::array_t<double> out(std::vector<py::ssize_t>{kTypicalValues, static_cast<py::ssize_t>(n)});
    const std::int64_t *d = days.data();
    const double *lat = latitude.data(), *lon = longitude.data(), *alt = altitude.data();
    const bool lat_each = latitude.size() != 1, lon_each = longitude.size() != 1,
               alt_each = altitude.size() != 1;
    double *o = out.mutable_data();
    {
        py::gil_scoped_release unlocked;
        TimeCache cache;
        for (std::size_t i = 0; i < n; ++i) {
            clearsky::Site site;
            site.latitude = static_cast<float>(lat[lat_each ? i : 0]);
            site.longitude = static_cast<float>(lon[lon_each ? i : 0]);
            site.altitude = alt[alt_each ? i : 0];
            const Date &date = cached_date(d[i] * 86400LL * 1000000000LL, cache);
            const clearsky::Atmosphere a = clearsky::typical_atmosphere(
                site, static_cast<int>(date.year), static_cast<int>(date.month),
                static_cast<int>(date.day));
            for (int k = 0; k < kTypicalValues; ++k)
                o[static_cast<std::size_t>(k) * n + i] = a.*kTypicalMembers[k];
        }
    }
    return out;
}

// status_texts(codes, texts): an object array of the shape of `codes` whose cells are the str
// objects of `texts` that the codes index (shared, not copied).
py::array status_texts(const py::array_t<std::int32_t, py::array::c_style> &codes,
                       const py::list &texts) {
    const std::size_t n = static_cast<std::size_t>(py::len(texts));
    std::vector<PyObject *> objects;
    for (const py::handle t : texts) {
        if (!py::isinstance<py::str>(t)) throw py::type_error("texts must be str");
        objects.push_back(t.ptr());
    }
    std::vector<py::ssize_t> shape(codes.shape(), codes.shape() + codes.ndim());
    py::array out(py::dtype("O"), shape);
    PyObject **cells = static_cast<PyObject **>(out.mutable_data());
    const std::int32_t *c = codes.data();
    for (py::ssize_t j = 0; j < codes.size(); ++j) {
        if (c[j] < 0 || static_cast<std::size_t>(c[j]) >= n)
            throw py::value_error("a status code outside the texts");
        PyObject *text = objects[static_cast<std::size_t>(c[j])];
        Py_INCREF(text);
        Py_XDECREF(cells[j]);
        cells[j] = text;
    }
    return out;
}

// sun_times(days, latitude, longitude, elevation, zones) -> (noon, sunrise, sunset, daylight):
// for each date (int64 days since 1970-01-01) and the clock zone of that date [h east of UT],
// the library's times in hours of that clock from the date's 0 h (float64, NaN where there is
// none) and the Daylight code (uint8).
py::tuple
sun_times(const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> &days,
          float latitude, float longitude, float elevation,
          const py::array_t<double, py::array::c_style | py::array::forcecast> &zones) {
    const std::size_t n = static_cast<std::size_t>(days.size());
    if (static_cast<std::size_t>(zones.size()) != n)
        throw py::value_error("days and zones differ in length");
    const auto size = static_cast<py::ssize_t>(n);
    py::array_t<double> noon(size), rise(size), set(size);
    py::array_t<std::uint8_t> daylight(size);
    const std::int64_t *d = days.data();
    const double *z = zones.data();
    double *pn = noon.mutable_data(), *pr = rise.mutable_data(), *ps = set.mutable_data();
    std::uint8_t *pd = daylight.mutable_data();
    {
        py::gil_scoped_release unlocked;
        TimeCache cache;
        for (std::size_t i = 0; i < n; ++i) {
            const Date &date = cached_date(d[i] * 86400LL * 1000000000LL, cache);
            clearsky::Site site;
            site.latitude = latitude;
            site.longitude = longitude;
            site.altitude = static_cast<double>(elevation) * 1000.0;
            site.zone = static_cast<float>(z[i]);
            const clearsky::SunTimes t =
                clearsky::sun_times(site, static_cast<int>(date.year), static_cast<int>(date.month),
                                    static_cast<int>(date.day));
            pn[i] = t.noon;
            pr[i] = t.sunrise;
            ps[i] = t.sunset;
            pd[i] = static_cast<std::uint8_t>(t.daylight);
        }
    }
    return py::make_tuple(noon, rise, set, daylight);
}

} // namespace

PYBIND11_MODULE(_clearsky, m) {
    m.doc() = "Compiled part of the clearsky package: the library's array form over numpy.";
    main_thread_id =
        py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    m.def("evaluate", &evaluate, py::arg("shape"), py::arg("inputs"), py::arg("sun"),
          py::arg("water"), py::arg("turbidity"), py::arg("latitude"), py::arg("longitude"),
          py::arg("elevation"), py::arg("no2"), py::arg("threads"), py::arg("plane") = false,
          py::arg("transposition") = "isotropic", py::arg("typical") = 0u,
          py::arg("geometry") = true, py::arg("aod") = true, py::arg("illuminance_par") = true,
          py::arg("rows") = py::none(), py::arg("statuses") = true);
    m.def("typical_atmosphere", &typical_atmosphere, py::arg("days"), py::arg("latitude"),
          py::arg("longitude"), py::arg("altitude"));
    m.def("status_texts", &status_texts, py::arg("codes"), py::arg("texts"));
    m.def(
        "km_of_metres", [](double metres) { return km_of_metres(metres); }, py::arg("metres"),
        "The float32 nearest to metres / 1000, as a Python float.");
    m.def("sun_times", &sun_times, py::arg("days"), py::arg("latitude"), py::arg("longitude"),
          py::arg("elevation"), py::arg("zones"));
    m.def("version", [] { return std::string(clearsky::version()); });
    py::list names;
    for (const std::string &name : value_names())
        names.append(name);
    m.attr("VALUE_NAMES") = py::tuple(names);
    py::list inputs;
    for (std::size_t k = 0; k < clearsky::input_count; ++k)
        inputs.append(clearsky::input_names()[k]);
    m.attr("INPUT_NAMES") = py::tuple(inputs);
    py::list transpositions;
    for (const char *name : clearsky::transposition_names())
        transpositions.append(name);
    m.attr("TRANSPOSITION_NAMES") = py::tuple(transpositions);
    m.attr("TYPICAL_NAMES") = py::make_tuple("ozone", "aod550", "angstrom_exponent",
                                             "precipitable_water", "pressure", "albedo");
    m.attr("STATUS_OK") = static_cast<int>(clearsky::Status::ok);
    m.attr("STATUS_REJECTED") = static_cast<int>(clearsky::Status::rejected);
    m.attr("STATUS_SUN_BELOW_HORIZON") = static_cast<int>(clearsky::Status::sun_below_horizon);
    m.attr("STATUS_ZENITH_OUT_OF_RANGE") = static_cast<int>(clearsky::Status::zenith_out_of_range);
    m.attr("STATUS_INVALID_PLANE") = static_cast<int>(clearsky::Status::invalid_plane);
}

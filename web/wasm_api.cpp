// The calls of the page's WebAssembly module: a thin layer over the library's array form.
// Records and results lie column by column in the module's memory (one column of `count`
// floats per field), so that JavaScript fills and reads them as typed arrays. The layout is
// told by the module itself (the field names below), not repeated in the scripts.
#include "wasm_api.h"

#include <clearsky/clearsky.hpp>

#include "atmosphere/typical.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using clearsky::Record;
using clearsky::Result;

// The run's values, in the order of `cs_run_field`.
enum RunField {
    kLatitude,      // [deg]
    kLongitude,     // [deg]
    kAltitude,      // [km] above sea level, the float nearest to the metres / 1000
    kZone,          // [h east of Greenwich]
    kUtc,           // nonzero: the clock times are universal time
    kNo2,           // [atm-cm]
    kSun,           // 0 zenith given, 1 from the date
    kWater,         // 0 given, 1 from temperature and humidity
    kTurbidity,     // 0 beta, 1 aod500, 2 aod550
    kPlane,         // nonzero: every record has the plane below
    kTilt,          // the plane's tilt from horizontal [deg], 0 to 180
    kAzimuth,       // the direction the plane's normal faces [deg clockwise from north], 0 to 360
    kTransposition, // the sky's diffuse on the plane: 0 isotropic, 1 Hay-Davies, 2 Perez
    kTypical,       // the inputs taken from the typical atmosphere, bit k for the library's
                    // Input k (uo 5, beta 6, alfa1 7, alfa2 8, w 13, p 14, rog 15); absent or
                    // NaN: none
    kRunFields
};
const char *const run_names[kRunFields] = {
    "latitude", "longitude", "altitude_km", "zone", "utc",     "no2",           "sun",
    "water",    "turbidity", "plane",       "tilt", "azimuth", "transposition", "typical",
};

// The record's columns: the members of Record, and the clock's offset (NaN: the site's clock).
struct RecordColumn {
    const char *name;
    float Record::*member; // null for the offset
};
const RecordColumn record_columns[] = {
    {"z", &Record::z},         {"year", &Record::year},   {"month", &Record::month},
    {"day", &Record::day},     {"hour", &Record::hour},   {"offset", nullptr},
    {"uo", &Record::uo},       {"beta", &Record::beta},   {"aod", &Record::aod},
    {"alfa1", &Record::alfa1}, {"alfa2", &Record::alfa2}, {"pi01", &Record::pi01},
    {"pi02", &Record::pi02},   {"w", &Record::w},         {"t", &Record::t},
    {"rh", &Record::rh},       {"p", &Record::p},         {"rog", &Record::rog},
};
constexpr int kRecordColumns = sizeof record_columns / sizeof record_columns[0];

// The results' columns: the zenith angle, the library's table of quantities, the sun's
// geometry and the plane's values.
struct ResultColumn {
    const char *name;
    const char *unit;
    const char *group; // "result", "geometry" or "plane"
    float Result::*member;
};
constexpr int kResultColumns = 1 + static_cast<int>(clearsky::result_count) +
                               static_cast<int>(clearsky::geometry_count) +
                               static_cast<int>(clearsky::plane_count);

const ResultColumn *result_columns() {
    static const struct Table {
        ResultColumn rows[kResultColumns];
        Table() : rows{} {
            int k = 0;
            rows[k++] = {"z", "deg", "result", &Result::z};
            const auto add = [this, &k](const clearsky::ResultQuantity *q, std::size_t n,
                                        const char *group) {
                for (std::size_t i = 0; i < n; ++i)
                    rows[k++] = {q[i].name, q[i].unit, group, q[i].member};
            };
            add(clearsky::result_quantities(), clearsky::result_count, "result");
            add(clearsky::geometry_quantities(), clearsky::geometry_count, "geometry");
            add(clearsky::plane_quantities(), clearsky::plane_count, "plane");
        }
    } table;
    return table.rows;
}

// The reasons of the last call's rejected records and invalid planes, by record.
std::vector<std::string> last_reasons;
// The last call's replaced inputs (`Inputs::bits`) and negative flags, by record.
std::vector<std::uint32_t> last_replaced;
std::vector<int> last_negative;
// The inputs that the last call's records took from the typical atmosphere, and the values.
std::vector<clearsky::Inputs> last_typical;
std::vector<clearsky::Atmosphere> last_typical_values;

void put_atmosphere(const clearsky::Atmosphere &a, double out[6]) {
    const double v[6] = {a.ozone,    a.aod550, a.angstrom_exponent, a.precipitable_water,
                         a.pressure, a.albedo};
    for (int k = 0; k < 6; ++k)
        out[k] = v[k];
}

clearsky::Run make_run(const float *v) {
    clearsky::Run run;
    run.site.latitude = v[kLatitude];
    run.site.longitude = v[kLongitude];
    // Back to metres exactly (a float times 1000 fits a double), so that the library's km, the
    // float nearest to metres / 1000, is the float given: the one the JavaScript side took from
    // the typed metres by the same rule, with no second rounding through a float of metres.
    run.site.altitude = static_cast<double>(v[kAltitude]) * 1000;
    run.site.zone = v[kZone];
    run.site.utc = v[kUtc] != 0;
    run.no2 = v[kNo2];
    run.sun = v[kSun] != 0 ? clearsky::Sun::date : clearsky::Sun::zenith;
    run.water = v[kWater] != 0 ? clearsky::Water::temperature_humidity : clearsky::Water::given;
    run.turbidity = v[kTurbidity] == 1   ? clearsky::Turbidity::aod500
                    : v[kTurbidity] == 2 ? clearsky::Turbidity::aod550
                                         : clearsky::Turbidity::beta;
    if (v[kPlane] != 0) run.plane = clearsky::Plane{v[kTilt], v[kAzimuth]};
    // The transpositions by their place in the library's table of names.
    run.transposition =
        v[kTransposition] >= 0 && v[kTransposition] < 3
            ? static_cast<clearsky::Transposition>(static_cast<int>(v[kTransposition]))
            : clearsky::Transposition::isotropic;
    const float typical = v[kTypical];
    run.typical.bits =
        typical >= 0 && typical < 4294967296.0f ? static_cast<std::uint32_t>(typical) : 0;
    return run;
}

} // namespace

extern "C" {

const char *cs_version() {
    return clearsky::version();
}

int cs_run_fields() {
    return kRunFields;
}
const char *cs_run_field(int k) {
    return k >= 0 && k < kRunFields ? run_names[k] : nullptr;
}

int cs_record_columns() {
    return kRecordColumns;
}
const char *cs_record_column(int k) {
    return k >= 0 && k < kRecordColumns ? record_columns[k].name : nullptr;
}

int cs_result_columns() {
    return kResultColumns;
}
const char *cs_result_column(int k) {
    return k >= 0 && k < kResultColumns ? result_columns()[k].name : nullptr;
}
const char *cs_result_unit(int k) {
    return k >= 0 && k < kResultColumns ? result_columns()[k].unit : nullptr;
}
const char *cs_result_group(int k) {
    return k >= 0 && k < kResultColumns ? result_columns()[k].group : nullptr;
}

// What this library offers beyond the horizontal values: tilted planes and the sun's times.
int cs_has_plane() {
    return 1;
}
int cs_has_sun_times() {
    return 1;
}

int cs_sun_times(const float *run_values, int year, int month, int day, double out[3]) {
    const clearsky::SunTimes t = clearsky::sun_times(make_run(run_values).site, year, month, day);
    out[0] = t.noon;
    out[1] = t.sunrise;
    out[2] = t.sunset;
    return t.daylight == clearsky::Daylight::polar_day     ? 1
           : t.daylight == clearsky::Daylight::polar_night ? 2
                                                           : 0;
}

int cs_evaluate(const float *run_values, const float *records, int count, float *results,
                int *status) {
    if (count < 0) return -1;
    const std::size_t n = static_cast<std::size_t>(count);
    const clearsky::Run run = make_run(run_values);

    std::vector<Record> in(n);
    for (int k = 0; k < kRecordColumns; ++k) {
        const float *column = records + static_cast<std::size_t>(k) * n;
        const RecordColumn &c = record_columns[k];
        for (std::size_t i = 0; i < n; ++i) {
            if (c.member != nullptr) {
                in[i].*c.member = column[i];
            } else if (!std::isnan(column[i])) {
                in[i].offset = column[i];
            }
        }
    }

    // One thread: the page's module is built without threads.
    std::vector<Result> out(n);
    clearsky::evaluate(run, in.data(), n, out.data(), 1);

    last_reasons.assign(n, std::string());
    last_replaced.assign(n, 0);
    last_negative.assign(n, 0);
    last_typical.assign(n, clearsky::Inputs{});
    last_typical_values.assign(n, clearsky::Atmosphere{});
    const ResultColumn *columns = result_columns();
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < kResultColumns; ++k)
            results[static_cast<std::size_t>(k) * n + i] = out[i].*columns[k].member;
        status[i] = static_cast<int>(out[i].status);
        last_replaced[i] = out[i].replaced.bits;
        last_negative[i] = out[i].negative ? 1 : 0;
        last_typical[i] = out[i].typical;
        last_typical_values[i] = out[i].typical_values;
        if (out[i].status == clearsky::Status::rejected ||
            out[i].status == clearsky::Status::invalid_plane)
            last_reasons[i] = out[i].reasons;
    }
    return 0;
}

int cs_typical(int i, double out[6]) {
    if (i < 0 || static_cast<std::size_t>(i) >= last_typical.size()) {
        put_atmosphere(clearsky::Atmosphere{}, out);
        return 0;
    }
    put_atmosphere(last_typical_values[static_cast<std::size_t>(i)], out);
    return static_cast<int>(last_typical[static_cast<std::size_t>(i)].bits);
}

void cs_typical_atmosphere(const float *run_values, int year, int month, int day, double out[6]) {
    put_atmosphere(clearsky::typical_atmosphere(make_run(run_values).site, year, month, day), out);
}

const char *cs_reasons(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= last_reasons.size()) return "";
    return last_reasons[static_cast<std::size_t>(i)].c_str();
}

} // extern "C"

// ---- The replaced-input and negative flags ------------------------------------------------

extern "C" {

// The names of the inputs that a rule may replace, by bit of `cs_replaced`.
int cs_inputs() {
    return static_cast<int>(clearsky::input_count);
}
const char *cs_input(int k) {
    return k >= 0 && k < cs_inputs() ? clearsky::input_names()[k] : nullptr;
}

// Record `i` of the last evaluation: the bits of the inputs that a rule replaced, and whether
// a value came out below 0.
unsigned cs_replaced(int i) {
    return i >= 0 && static_cast<std::size_t>(i) < last_replaced.size()
               ? last_replaced[static_cast<std::size_t>(i)]
               : 0u;
}
int cs_negative(int i) {
    return i >= 0 && static_cast<std::size_t>(i) < last_negative.size()
               ? last_negative[static_cast<std::size_t>(i)]
               : 0;
}

} // extern "C"

// clearsky: clear-sky solar radiation at a site on the ground, from a two-band transmittance
// model of the cloudless atmosphere (the solar spectrum split at 0.7 um).
//
// A program describes the run once (`Run`: the site, the NO2 column, and which quantities
// each record gives and which are derived) and then evaluates records (`Record`), one at a
// time or as an array on several threads. Each record is evaluated on its own, from the
// run's start state, exactly as the console program `clearsky` evaluates the same record:
// every value is the same single-precision number that it prints. Out-of-range values get
// the console's rules: most are replaced by a default or a limit (`Result::replaced` names
// them), a few reject the record (see `Status`). No call throws for a value; the array form
// throws only what the C++ library throws when memory runs out.
//
// All calls are thread-safe and keep no state between calls.
#pragma once

#if __cplusplus < 201703L
#error "clearsky/clearsky.hpp needs C++17 or later (for example -std=c++17)"
#endif

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// `Result` holds a std::string, whose layout in libstdc++ depends on _GLIBCXX_USE_CXX11_ABI: a
// program built with the old layout would read the library's strings as something else.
#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI == 0
#error "clearsky: build without _GLIBCXX_USE_CXX11_ABI=0 (the library has C++11 strings)"
#endif

// The calls of the library are the only symbols that a shared libclearsky exports. A program
// linked with the static library has CLEARSKY_STATIC_DEFINE defined (the CMake target
// clearsky::clearsky and clearsky.pc define it), and its declarations need no mark.
#if defined(CLEARSKY_STATIC_DEFINE) || !defined(__GNUC__)
#define CLEARSKY_API
#else
#define CLEARSKY_API __attribute__((visibility("default")))
#endif

// The ABI version: it changes, with the shared library's soname, whenever a layout or a call
// of this header changes (make abi-check fails otherwise). The calls and types live in an
// inline namespace named for it (raise both together), so that a program built against
// another ABI fails to link instead of misreading memory.
#define CLEARSKY_ABI_VERSION 2

namespace clearsky {

// Outside the versioned namespace, so that the library's internal clearsky::detail stays one
// namespace.
namespace detail {
// The value of a Result that no evaluation has set.
inline constexpr float result_nan = std::numeric_limits<float>::quiet_NaN();
} // namespace detail

inline namespace v2 {

// The site of the run, or of one record. Values outside their range are replaced as the
// console replaces them at start-up (the replacement in brackets).
struct Site {
    float latitude = 45; // [deg], north positive, -90 to 90 [45]
    float longitude = 0; // [deg], east positive, -360 to 180 [0]
    double altitude = 0; // [m] above sea level, -1000 to 100000 [0]; the model holds it in km
                         // as a float, f32(altitude / 1000)
    float zone = 0;      // time zone of the clock times [h east of Greenwich], -12 to 12 [0]
    bool utc = false;    // the clock times are universal time (`zone` is then not used)
};

// Where each record's solar zenith angle comes from.
enum class Sun {
    zenith, // `Record::z` is given
    date,   // derived from `Record::year`, `month`, `day`, `hour` and the site
};

// Where each record's precipitable water comes from.
enum class Water {
    given,                // `Record::w` is given
    temperature_humidity, // derived from `Record::t` and `Record::rh`
};

// What quantity gives each record's aerosol turbidity.
enum class Turbidity {
    beta,   // `Record::beta`, the Angstrom turbidity coefficient at 1 um
    aod500, // `Record::aod`, the aerosol optical depth at 500 nm
    aod550, // `Record::aod`, the aerosol optical depth at 550 nm
};

// A tilted plane, such as a PV module or a window. A tilt or azimuth outside its range, or
// one that is not a number, gives the record Status::invalid_plane.
struct Plane {
    float tilt = 0;      // tilt from horizontal [deg]: 0 facing up, 90 vertical, 0 to 180
    float azimuth = 180; // direction the plane's normal faces [deg], clockwise from north (90
                         // east, 180 south), 0 to 360
};

// How the diffuse sky is carried onto a tilted plane.
enum class Transposition {
    isotropic, // a sky of uniform radiance
    haydavies, // Hay and Davies: a circumsolar part in proportion to the beam's transmittance
    perez,     // Perez et al. 1990, all-sites composite coefficients, with the model's own air
               // mass and extraterrestrial irradiance
};

// The input fields of a run and its records, for the set of those that a rule replaced.
// `beta` stands for the aerosol optical depth too when `Run::turbidity` reads `Record::aod`.
// `elevation` is the site's `Site::altitude` (named "elevation" as clearsky-batch names it).
// clang-format off
enum class Input : unsigned {
    z, year, month, day, hour, uo, beta, alfa1, alfa2, pi01, pi02, t, rh, w, p, rog, // Record
    latitude, longitude, elevation, zone,                                            // Site
    no2,                                                                             // Run
};
// clang-format on
constexpr std::size_t input_count = 21;

// A set of input fields: bit k stands for `Input` k.
struct Inputs {
    std::uint32_t bits = 0;
    bool has(Input input) const { return (bits >> static_cast<unsigned>(input) & 1u) != 0; }
    bool empty() const { return bits == 0; }
};

// The set of the inputs listed: `run.typical = clearsky::inputs_of({Input::beta, Input::w})`.
constexpr Inputs inputs_of(std::initializer_list<Input> list) {
    Inputs set;
    for (Input input : list)
        set.bits |= std::uint32_t{1} << static_cast<unsigned>(input);
    return set;
}

// Every input that the typical atmosphere gives (`Run::typical`): the ozone, the turbidity,
// both Angstrom exponents, the water, the pressure and the albedo.
inline constexpr Inputs every_typical_input =
    inputs_of({Input::uo, Input::beta, Input::alfa1, Input::alfa2, Input::w, Input::p, Input::rog});

// The typical atmosphere of a site and a date, for a user who knows only where and when; a
// member that is not used or not known is NaN.
struct Atmosphere {
    double ozone = std::numeric_limits<double>::quiet_NaN();  // reduced ozone column [atm-cm]
    double aod550 = std::numeric_limits<double>::quiet_NaN(); // aerosol optical depth at 550 nm
    double angstrom_exponent = std::numeric_limits<double>::quiet_NaN();  // both bands [-]
    double precipitable_water = std::numeric_limits<double>::quiet_NaN(); // [cm]
    double pressure = std::numeric_limits<double>::quiet_NaN();           // station [hPa]
    double albedo = std::numeric_limits<double>::quiet_NaN();             // ground albedo [-]
};

// The optional outputs of a run: an output not asked for is not computed and stays NaN, and
// the others keep their values to the last bit.
struct Outputs {
    bool geometry = true;        // the sun's geometry members of `Result` (azimuth ... radius)
    bool aod = true;             // `Result::taua`, the broadband aerosol optical depth
    bool illuminance_par = true; // blum, dlum, bpar, dpar, gpar, poa_par, poa_illuminance
};

// The run: what holds for every record.
struct Run {
    Site site;
    float no2 = 0.0002f; // reduced NO2 vertical pathlength [atm-cm], 0 to 0.1 [0.0002]
    Sun sun = Sun::zenith;
    Water water = Water::given;
    Turbidity turbidity = Turbidity::beta;
    // The plane of every record (`Record::plane` for one record); absent: no plane, and the
    // plane members of `Result` are NaN.
    std::optional<Plane> plane;
    Transposition transposition = Transposition::isotropic;
    // The inputs taken from the typical atmosphere of the record's site and calendar date
    // (`typical_atmosphere`) instead of the record: any of Input::uo, beta (the turbidity, from
    // the typical optical depth at 550 nm with the record's alfa2, as Turbidity::aod550 forms
    // it), alfa1, alfa2, w, p and rog; other bits are ignored. The date is read even when the
    // sun comes from a zenith angle. With Water::temperature_humidity the water stays derived.
    // The single-scattering albedos and NO2 keep their own values.
    Inputs typical;
    Outputs outputs;
};

// One record's inputs. A field with a console default starts at that default, the others at
// 0 (month and day at 1); fields that the run does not read (the date when `Run::sun` is
// `zenith`, say) are ignored.
struct Record {
    // Sun::zenith
    // The apparent solar zenith angle [deg], refraction included: the model takes it as the
    // angle of the sun it sees (with Sun::date it derives the true angle and then refracts it);
    // outside 0 to 90 the record is not modelled.
    float z = 0;
    // Sun::date
    float year = 2008; // year; negative [2008]. Each calendar value is used as a whole number.
    float month = 1;   // month, 1 for January
    float day = 1;     // day of the month, used as given (0 or one past the end included)
    float hour = 0;    // decimal hour of the clock (14.5 is 14:30) [h]
    // The clock that `hour` is read on, in hours east of Greenwich, for this record only, above
    // -24 and below 24 (an ISO time's offset); outside that, or NaN, 0 and `Input::zone` in
    // `Result::replaced`. Absent: the site's clock (`Site::zone`, or universal time with
    // `Site::utc`).
    std::optional<float> offset;

    float uo = 0.3f;    // reduced ozone vertical pathlength [atm-cm], 0 to 0.6 [0.3]
    float beta = 0;     // Angstrom turbidity coefficient [-] (Turbidity::beta); above 1.1 [1.1];
                        // negative: rejected
    float aod = 0;      // aerosol optical depth at 500 or 550 nm [-] (Turbidity::aod500, aod550);
                        // beta = aod * wavelength[um]^alfa2
    float alfa1 = 1.3f; // Angstrom wavelength exponent below 0.7 um [-]; below -1 [1.3],
                        // -1 to 0 [0], above 2.5 [2.5]
    float alfa2 = 1.3f; // Angstrom wavelength exponent above 0.7 um [-]; as alfa1
    float pi01 = 0.95f; // aerosol single-scattering albedo below 0.7 um [-], 0 to 1 [0.95]
    float pi02 = 0.9f;  // aerosol single-scattering albedo above 0.7 um [-], 0 to 1 [0.9]
    float w = 0;        // precipitable water [cm] (Water::given); outside 0 to 10: rejected
    float t = 15;       // air temperature [degC] (Water::temperature_humidity); at or below
                        // -70 or above 70: rejected
    float rh = 0;       // relative humidity [%] (Water::temperature_humidity)
    float p = 0;        // station pressure [hPa]; below 100 (0: not known) estimated from the
                        // site's altitude and latitude; above 1100 [1013.25]
    float rog = 0.2f;   // regional ground albedo [-]; below 0 [0.2], above 1 [1]

    // The site of this record, for a map with one site per cell; absent: the run's site. The
    // record is then evaluated as a run at this site (its start-up pressure estimate
    // included).
    std::optional<Site> site;

    // The plane of this record; absent: the run's plane.
    std::optional<Plane> plane;
};

// A range of names, such as `input_names()`: sized, indexed, and iterated with a range for.
struct Names {
    const char *const *first = nullptr;
    std::size_t count = 0;
    const char *const *begin() const { return first; }
    const char *const *end() const { return first + count; }
    std::size_t size() const { return count; }
    const char *operator[](std::size_t k) const { return first[k]; }
};

// The names of the `input_count` input fields, by `Input` (clearsky-batch's column and
// option names: "uo", "p", "latitude", "no2"); the table lives as long as the program.
CLEARSKY_API Names input_names();

// The names of the transpositions, by `Transposition` ("isotropic", "haydavies", "perez"), as
// every client spells them; the table lives as long as the program.
CLEARSKY_API Names transposition_names();

// The transposition named `name` (one of `transposition_names()`); false for another name.
CLEARSKY_API bool transposition_of(const std::string &name, Transposition &out);

// The values of the run that its start-up rules replace by a default (a latitude outside -90
// to 90, a longitude outside -360 to 180, an altitude outside -1 to 100 km, a zone outside
// -12 to 12; the NO2 column outside 0 to 0.1, replaced in each record).
CLEARSKY_API Inputs replaced_inputs(const Run &run);

enum class Status {
    ok,                  // modelled; the values are set
    rejected,            // a value rejects the record (`Result::reasons` says which)
    sun_below_horizon,   // the zenith angle is above 90 deg
    zenith_out_of_range, // the zenith angle is below 0 deg, or not a number
    invalid_plane,       // the plane's tilt or azimuth is out of range or not a number
                         // (`Result::reasons` says which); the record is not evaluated
    not_evaluated,       // a Result that no evaluation has filled (its default)
};

// One record's results. Unless `status` is ok, the model's values are NaN; the geometry is
// set for every status but rejected, invalid_plane and not_evaluated, where it has a meaning.
// A default Result, one that no evaluation has filled, is Status::not_evaluated with every
// value NaN, so that a result left out by mistake is never taken for a modelled one.
struct Result {
    Status status = Status::not_evaluated;
    // With Status::rejected, the causes as clearsky-batch words them, separated by "; "
    // (for instance "beta -0.100000 below 0"); otherwise empty.
    std::string reasons;
    // The solar zenith angle as evaluated [deg], set for every status but rejected,
    // invalid_plane and not_evaluated.
    float z = detail::result_nan;
    float tau550 = detail::result_nan; // aerosol optical depth at 550 nm [-]
    float taua = detail::result_nan;   // broadband aerosol optical depth [-]
    float DNI = detail::result_nan;    // direct normal irradiance [W/m2]
    float Dif = detail::result_nan;    // diffuse horizontal irradiance [W/m2]
    float Glo = detail::result_nan;    // global horizontal irradiance [W/m2]
    float blum = detail::result_nan;   // beam horizontal illuminance [klux]
    float dlum = detail::result_nan;   // diffuse horizontal illuminance [klux]
    float bpar = detail::result_nan;   // beam horizontal photosynthetically active radiation [W/m2]
    float dpar = detail::result_nan;   // diffuse horizontal PAR [W/m2]
    float gpar = detail::result_nan;   // global horizontal PAR [W/m2]

    // The sun's geometry, from the same sun position as z. With Sun::zenith the azimuth is NaN,
    // the true zenith angle is z as given and the distance factor 1.
    float azimuth = detail::result_nan; // solar azimuth, clockwise from north (90 east, 180 south)
                                        // [deg], 0 to 360
    float zenith = detail::result_nan;  // true solar zenith angle, without refraction
                                        // [deg] (pvlib's `zenith`)
    float apparent_elevation = detail::result_nan; // 90 - z [deg]
    float dni_extra = detail::result_nan; // extraterrestrial normal irradiance of the day [W/m2]
    float airmass =
        detail::result_nan; // the model's relative optical air mass [-] (Status::ok only)
    float radius =
        detail::result_nan; // sun-earth distance factor [-] (dni_extra = 1366.1 / radius^2)

    // The plane (NaN without one): the angle of incidence, wherever the azimuth is known, and
    // the irradiance on the plane (Status::ok only).
    float aoi = detail::result_nan; // angle of incidence of the beam [deg]
    float poa_global =
        detail::result_nan; // poa_direct + poa_sky_diffuse + poa_ground_diffuse [W/m2]
    float poa_direct = detail::result_nan;      // beam on the plane [W/m2]
    float poa_sky_diffuse = detail::result_nan; // sky diffuse on the plane [W/m2]
    float poa_ground_diffuse =
        detail::result_nan; // reflected by the ground (albedo rog) onto the plane [W/m2]
    float poa_par = detail::result_nan;         // global PAR on the plane [W/m2]
    float poa_illuminance = detail::result_nan; // global illuminance on the plane [klux]

    // The inputs that a rule replaced by a default or a limit (the brackets of `Record`,
    // `Site` and `Run`), those of the run's site or the record's own included; a pressure
    // below 100 hPa other than 0 counts, being replaced by the estimate. A rejected record
    // meets no rule of its own: only the run's and the site's are there.
    Inputs replaced;
    // With Status::ok: an irradiance, illuminance or PAR value lies below 0, on the horizontal
    // or on the plane (as the model gives at a very low sun in a turbid atmosphere).
    bool negative = false;
    // The inputs taken from the typical atmosphere (`Run::typical`, less the water when it is
    // derived), and the values taken (NaN where none was, and for a record with an invalid
    // plane, which is not evaluated); `typical_values.angstrom_exponent` is set when either
    // exponent was taken.
    Inputs typical;
    Atmosphere typical_values;
};

// Evaluates one record.
CLEARSKY_API Result evaluate(const Run &run, const Record &record);

// Evaluates `count` records into `results[0 .. count)`, in order, on `threads` threads
// (0: one per core; fewer when threads cannot be started). The results do not depend on the
// number of threads. Memory that runs out on any thread throws std::bad_alloc here, once
// every thread has stopped; the results are then set in part.
CLEARSKY_API void evaluate(const Run &run, const Record *records, std::size_t count,
                           Result *results, unsigned threads = 0);

// The same over a vector.
CLEARSKY_API std::vector<Result> evaluate(const Run &run, const std::vector<Record> &records,
                                          unsigned threads = 0);

// One value of `Result` in a table of them: the ten results in the order of the console's
// report (result_quantities), the geometry and the plane's values (geometry_quantities,
// plane_quantities).
struct ResultQuantity {
    const char *name;      // clearsky-batch's column name ("DNI"), the member's name
    const char *unit;      // "W/m2", "klux", "deg" for an angle, or "" for a quantity without
                           // unit
    float Result::*member; // the member itself
};
constexpr std::size_t result_count = 10;

// The table of the `result_count` values; it lives as long as the program.
CLEARSKY_API const ResultQuantity *result_quantities();

// The geometry and plane members of `Result`, in the order of clearsky-batch's columns, with
// its column names ("azimuth", "zenith" for the true zenith angle, ..., "poa_illuminance").
constexpr std::size_t geometry_count = 6;
constexpr std::size_t plane_count = 7;
CLEARSKY_API const ResultQuantity *geometry_quantities(); // `geometry_count` rows
CLEARSKY_API const ResultQuantity *plane_quantities();    // `plane_count` rows

// The status as clearsky-batch writes it in its status column: "ok", "rejected: " followed by
// the reasons, "sun below horizon", "zenith out of range", "invalid plane: " followed by
// the reasons; "not evaluated" for a default Result.
CLEARSKY_API std::string status_text(const Result &result);

// Whether the sun rises and sets on a day.
enum class Daylight {
    rise_and_set, // sunrise and sunset are set (one of them NaN on the day a polar day begins
                  // or ends, when the sun only rises or only sets)
    polar_day,    // the sun stays up all day: sunrise and sunset are NaN
    polar_night,  // the sun stays down all day: sunrise and sunset are NaN
};

// The sun's times of one day, in hours of the site's clock (`Site::zone`, or universal time
// with `Site::utc`) from the date's 0 h; a time may fall before 0 or after 24 when the clock's
// zone is far from the longitude's.
struct SunTimes {
    Daylight daylight = Daylight::rise_and_set;
    double noon = 0;    // solar noon: the sun's transit, hour angle 0 [h]
    double sunrise = 0; // the sun's centre rises through -0.8333 deg true elevation (34' of
                        // refraction at the site's station pressure, 16' of semi-diameter) [h]
    double sunset = 0;  // and sets through it [h]
};

// Solar noon, sunrise and sunset on the date `year`-`month`-`day` at `site` (out-of-range site
// values replaced as in `Run`), from a sun of their own in double precision (Meeus's
// low-precision solar formulas at each instant), not the records' single-precision sun
// position. Against a more precise sun (VSOP87): noon within 0.04 min; sunrise and sunset
// within 0.1 min below 60 deg of latitude and about a minute up to the polar circles; beyond
// them about 2 min to 80 deg (more near the poles) on the days near the edge of polar day or
// night, when the sun grazes the horizon.
CLEARSKY_API SunTimes sun_times(const Site &site, int year, int month, int day);

// The typical atmosphere at `site` (out-of-range site values replaced as in `Run`) on the date
// `year`-`month`-`day` (the day used as given): the ozone by Van Heuklon's formula, the water
// from the AFGL reference atmospheres by latitude and season, an aerosol and a water column
// thinning with altitude, the standard atmosphere's pressure and albedo 0.2, as a run with
// `Run::typical` takes them (every value the single-precision number the model holds).
CLEARSKY_API Atmosphere typical_atmosphere(const Site &site, int year, int month, int day);

// The version of the library, such as "2.0.0".
CLEARSKY_API const char *version();

} // namespace v2
} // namespace clearsky

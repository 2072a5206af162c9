// clearsky: clear-sky solar radiation at a site on the ground, from a two-band transmittance
// model of the cloudless atmosphere (the solar spectrum split at 0.7 um).
//
// A program describes the run once (`Run`: the site, the NO2 column, and which quantities
// each record gives and which are derived) and then evaluates records (`Record`), one at a
// time or as an array on several threads. Each record is evaluated on its own, from the
// run's start state, exactly as the console program `clearsky` evaluates the same record:
// every value is the same single-precision number that it prints. Out-of-range values get
// the console's rules: most are replaced silently by a default or a limit, a few reject the
// record (see `Status`). No call throws for a value; the array form throws only what the
// C++ library throws when memory runs out.
//
// All calls are thread-safe and keep no state between calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// `Result` holds a std::string, whose layout in libstdc++ depends on _GLIBCXX_USE_CXX11_ABI: a
// program built with the old layout would read the library's strings as something else.
#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI == 0
#error                                                                                             \
    "clearsky is built with the C++11 string layout of libstdc++: build without _GLIBCXX_USE_CXX11_ABI=0"
#endif

// The calls of the library are the only symbols that a shared libclearsky exports. With the
// static library CLEARSKY_STATIC_DEFINE is defined (the CMake target clearsky::clearsky and
// clearsky.pc define it) and nothing is marked for export.
#if defined(CLEARSKY_STATIC_DEFINE) || !defined(__GNUC__)
#define CLEARSKY_API
#else
#define CLEARSKY_API __attribute__((visibility("default")))
#endif

namespace clearsky {

// The site of the run, or of one record. Values outside their range are replaced as the
// console replaces them at start-up (the replacement in brackets).
struct Site {
    float latitude = 45; // [deg], north positive, -90 to 90 [45]
    float longitude = 0; // [deg], east positive, -360 to 180 [0]
    float elevation = 0; // [km] above sea level, -1 to 100 [0]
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

// The run: what holds for every record.
struct Run {
    Site site;
    float no2 = 0.0002f; // reduced NO2 vertical pathlength [atm-cm], 0 to 0.1 [0.0002]
    Sun sun = Sun::zenith;
    Water water = Water::given;
    Turbidity turbidity = Turbidity::beta;
};

// One record's inputs. A field with a console default starts at that default, the others at
// 0 (month and day at 1); fields that the run does not read (the date when `Run::sun` is
// `zenith`, say) are ignored.
struct Record {
    // Sun::zenith
    float z = 0; // solar zenith angle [deg]; outside 0 to 90 the record is not modelled
    // Sun::date
    float year = 2008; // year; negative [2008]. Each calendar value is used as a whole number.
    float month = 1;   // month, 1 for January
    float day = 1;     // day of the month, used as given (0 or one past the end included)
    float hour = 0;    // decimal hour of the clock (14.5 is 14:30) [h]
    // The clock that `hour` is read on, in hours east of Greenwich, for this record only,
    // -12 to 12 as `Site::zone` [0]; absent: the site's clock (`Site::zone`, or universal time
    // with `Site::utc`).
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
                        // site's elevation and latitude; above 1100 [1013.25]
    float rog = 0.2f;   // regional ground albedo [-]; below 0 [0.2], above 1 [1]

    // The site of this record, for a map with one site per cell; absent: the run's site. The
    // record is then evaluated as a run at this site (its start-up pressure estimate
    // included).
    std::optional<Site> site;
};

enum class Status {
    ok,                  // modelled; the values are set
    rejected,            // a value rejects the record (`Result::reasons` says which)
    sun_below_horizon,   // the zenith angle is above 90 deg
    zenith_out_of_range, // the zenith angle is below 0 deg, or not a number
};

// One record's results. Unless `status` is ok, the values are NaN.
struct Result {
    Status status = Status::ok;
    // With Status::rejected, the causes as clearsky-batch words them, separated by "; "
    // (for instance "beta -0.100000 below 0"); otherwise empty.
    std::string reasons;
    float z = 0;      // solar zenith angle as evaluated [deg] (set for every status but rejected)
    float tau550 = 0; // aerosol optical depth at 550 nm [-]
    float taua = 0;   // broadband aerosol optical depth [-]
    float DNI = 0;    // direct normal irradiance [W/m2]
    float Dif = 0;    // diffuse horizontal irradiance [W/m2]
    float Glo = 0;    // global horizontal irradiance [W/m2]
    float blum = 0;   // beam horizontal illuminance [klux]
    float dlum = 0;   // diffuse horizontal illuminance [klux]
    float bpar = 0;   // beam horizontal photosynthetically active radiation [W/m2]
    float dpar = 0;   // diffuse horizontal PAR [W/m2]
    float gpar = 0;   // global horizontal PAR [W/m2]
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

// The ten values of `Result`, in the order of the console's report.
struct ResultQuantity {
    const char *name;      // the member's name, also clearsky-batch's column name ("DNI")
    const char *unit;      // "W/m2", "klux", or "" for a quantity without unit
    float Result::*member; // the member itself
};
constexpr std::size_t result_count = 10;

// The table of the `result_count` values; it lives as long as the program.
CLEARSKY_API const ResultQuantity *result_quantities();

// The status as clearsky-batch writes it in its status column: "ok", "rejected: " followed by
// the reasons, "sun below horizon" or "zenith out of range".
CLEARSKY_API std::string status_text(const Result &result);

// The version of the library, such as "1.0.0".
CLEARSKY_API const char *version();

} // namespace clearsky

/*
 * Turns the command line into an `Options` value in two passes. CLI11 first checks the syntax,
 * writing some options straight into `options` and leaving others as text. The text values are
 * then converted and range-checked by the small helpers, which print their own error and touch the
 * target only on success. The first bad value ends the reading with status 2, so one run reports
 * one such error.
 */
#include "batch/options.h"

#include "batch/numbers.h"
#include "clearsky/clearsky.hpp"
#include "pipeline/evaluate_record.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace clearsky::detail {

#ifndef CLEARSKY_VERSION
// Has to be a string literal, whether set here or by the build: `--version` joins it to the
// program name by literal concatenation.
#define CLEARSKY_VERSION "unknown"
#endif

namespace {

// A value of the run configuration, read as the console reads a typed answer and checked
// against the range inside which the console keeps it.
bool site_value(const std::string &option, const std::string &text, double low, double high,
                float &value) {
    float v = 0;
    if (!parse_float(text, v)) {
        std::fprintf(stderr, "clearsky-batch: %s: \"%s\" is not a number\n", option.c_str(),
                     text.c_str());
        return false;
    }
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, is
    // refused too; `v < low || v > high` would let it through.
    if (!(v >= low && v <= high)) {
        std::fprintf(stderr, "clearsky-batch: %s must be from %g to %g\n", option.c_str(), low,
                     high);
        return false;
    }
    // Assigned only after both checks, so a refused text leaves the caller's default in place.
    value = v;
    return true;
}

// The altitude [m] as a double, -1000 to 100000 m (the model's -1 to 100 km).
bool site_metres(const std::string &text, double &metres) {
    double v = 0;
    if (!parse_double(text, v)) {
        std::fprintf(stderr, "clearsky-batch: --altitude: \"%s\" is not a number\n", text.c_str());
        return false;
    }
    // Negated for the same reason as in site_value: a NaN fails the test.
    if (!(v >= -1000 && v <= 100000)) {
        std::fprintf(stderr, "clearsky-batch: --altitude must be from -1000 to 100000\n");
        return false;
    }
    metres = v;
    return true;
}

// The number format of --digits: "N" for N decimals in fixed point (as printf's "%.Nf"), "Ns"
// for N significant digits (as "%.Ng").
bool digits_value(const std::string &text, NumberFormat &format) {
    // Only the last character selects the format: "4s" gives number "4" with significant true, "4"
    // gives the same digit as decimals.
    const bool significant = !text.empty() && text.back() == 's';
    const std::string number = significant ? text.substr(0, text.size() - 1) : text;
    const int low = significant ? 1 : 0;
    const int high = significant ? NumberFormat::max_significant : NumberFormat::max_decimals;
    // The size test comes first, so `number[0]` exists when it is read, and it refuses "s" alone,
    // "10" and "+3". "0s" fails because `low` is 1 for significant digits. Comparing one character
    // works only while both maxima stay at 9 or below.
    if (number.size() != 1 || number[0] < '0' + low || number[0] > '0' + high) {
        std::fprintf(stderr,
                     "clearsky-batch: --digits: \"%s\" is not N, 0 to %d decimals, or Ns, 1 to %d "
                     "significant digits\n",
                     text.c_str(), NumberFormat::max_decimals, NumberFormat::max_significant);
        return false;
    }
    format.digits = number[0] - '0';
    format.significant = significant;
    return true;
}

} // namespace

// Options bound directly are stored while CLI11 parses, so after a return of 2 `options` may be
// partly filled.
int parse_options(int argc, char **argv, Options &options) {
    CLI::App app{"Clear-sky solar radiation over a table of records: reads CSV (a header row, "
                 "then one record per row) and writes the input columns followed by the "
                 "results.",
                 "clearsky-batch"};
    // Kept as text so that empty can mean "not given", which leaves the default in the settings,
    // and so that the conversion is the program's own rather than CLI11's.
    std::string latitude, longitude, elevation, altitude, zone, no2, digits;
    std::vector<std::string> sets;
    bool utc = false;

    app.add_option("input", options.input, "Input CSV file (standard input when absent or -)");
    app.add_option("-o,--output", options.output,
                   "Output CSV file (standard output when absent or -)");
    app.add_option("--latitude", latitude, "Site latitude [deg], north positive (default 45)");
    app.add_option("--longitude", longitude,
                   "Site longitude [deg], east positive, -360 to 360 (above 180: less 360; "
                   "default 0)");
    CLI::Option *elevation_option =
        app.add_option("--elevation", elevation, "Site elevation [km] (default 0)");
    // Both options end in the same field, `altit`; the exclusion makes giving both a usage error
    // instead of letting the later assignment win.
    app.add_option("--altitude", altitude, "Site altitude [m] (default 0), instead of --elevation")
        ->excludes(elevation_option);
    CLI::Option *zone_option = app.add_option(
        "--zone", zone, "Time zone of the clock times [h], east positive (default 0)");
    CLI::Option *utc_option = app.add_flag("--utc", utc, "Clock times are universal time");
    zone_option->excludes(utc_option);
    app.add_option("--no2", no2,
                   "Reduced NO2 vertical pathlength [atm-cm] (default 0.0002; outside 0 to "
                   "0.1 the default)");
    // A vector option would otherwise go on taking the arguments after it: in `--set p=1000
    // in.csv` the file name would be read as a second NAME=VALUE.
    app.add_option("--set", sets,
                   "NAME=VALUE: the same value of the record field NAME in every row, for a "
                   "field without a column (repeatable)")
        ->allow_extra_args(false);
    app.add_option("--tilt", options.settings.tilt,
                   "Tilt of a plane [deg] from horizontal, 0 to 180, for every row (or a tilt "
                   "column); adds the plane columns");
    app.add_option("--surface-azimuth", options.settings.surface_azimuth,
                   "Azimuth the plane faces [deg], clockwise from north, 0 to 360 (default "
                   "180), for every row (or a surface_azimuth column)");
    // The initial value matters: it is what gets translated into the setting when the option is
    // absent.
    std::string transposition = "isotropic";
    const clearsky::Names names = clearsky::transposition_names();
    app.add_option("--transposition", transposition,
                   "Sky-diffuse model of the plane: isotropic (default), haydavies or perez")
        ->check(CLI::IsMember(std::vector<std::string>(names.begin(), names.end())));
    app.add_flag("--typical", options.settings.typical,
                 "Take every atmosphere input that no column or --set gives (uo, beta, alfa1, "
                 "alfa2, w, p, rog) from the typical atmosphere of the site and the row's date "
                 "(needs a date: a time column, or month and day columns)");
    app.add_flag("--typical-columns", options.settings.typical_columns,
                 "With --typical, add columns of the typical values taken");
    app.add_flag("--geometry", options.settings.geometry,
                 "Add the sun's geometry columns: azimuth, zenith (true), apparent_elevation, "
                 "dni_extra, airmass, radius");
    app.add_flag("--replaced", options.settings.replaced_column,
                 "Add a column naming, in each row, the inputs that the model's rules replaced "
                 "by a default or a limit");
    app.add_option("--digits", digits,
                   "N: values with N decimals, 0 to 9 (default 6, as the console prints them); "
                   "Ns: with N significant digits, 1 to 9, as printf's %g");
    // The range refuses an explicit 0, so a 0 left in `jobs` can only mean that the option was not
    // given.
    app.add_option("-j,--jobs", options.jobs,
                   "Worker threads (default: one per core but two, for the reading and the "
                   "writing thread)")
        ->check(CLI::Range(1u, 4096u));
    app.set_version_flag("--version", "clearsky-batch " CLEARSKY_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // `--help` and `--version` arrive here as exceptions too. `exit` prints their text or the
        // error message and returns 0 for those two; CLI11's various error codes are all folded
        // into 2.
        const int status = app.exit(e);
        return status == 0 ? 0 : 2;
    }

    Settings &s = options.settings;
    // The result needs no test, since the IsMember check admitted only names from the library's
    // own list.
    clearsky::transposition_of(transposition, s.transposition);
    // Tells an explicit `--transposition isotropic` from the same value taken by default.
    s.transposition_given = app.count("--transposition") > 0;
    if (!latitude.empty() && !site_value("--latitude", latitude, -90, 90, s.latit)) return 2;
    if (!longitude.empty()) {
        // Only the upper side is folded: 200 is stored as -160, while 180 and -200 stay as given.
        if (!site_value("--longitude", longitude, -360, 360, s.longit)) return 2;
        // Above 180 up to 360 degrees, the same meridian as the value less 360, which the
        // run's rule keeps: exact in single precision, both lying within a factor of two.
        if (s.longit > 180) s.longit -= 360;
    }
    if (!elevation.empty() && !site_value("--elevation", elevation, -1, 100, s.altit)) return 2;
    if (!altitude.empty()) {
        double metres = 0;
        if (!site_metres(altitude, metres)) return 2;
        // `altit` is in kilometres, whichever of the two options gave it.
        s.altit = altitude_km(metres);
    }
    if (!zone.empty() && !site_value("--zone", zone, -12, 12, s.zone)) return 2;
    s.utc = utc;
    // Only the syntax is checked: unlike the site values, a number outside 0 to 0.1 is stored
    // without an error.
    if (!no2.empty() && !parse_float(no2, s.un)) {
        std::fprintf(stderr, "clearsky-batch: --no2: \"%s\" is not a number\n", no2.c_str());
        return 2;
    }
    if (!digits.empty() && !digits_value(digits, s.digits)) return 2;
    for (const std::string &set : sets) {
        const std::size_t eq = set.find('=');
        float v = 0;
        // The test for a missing "=" must come first: with `npos`, `eq + 1` wraps to 0 and the
        // whole text would be tried as the number, so that "5" would pass.
        if (eq == std::string::npos || !parse_float(std::string_view(set).substr(eq + 1), v)) {
            std::fprintf(stderr, "clearsky-batch: --set %s: give NAME=VALUE with a number\n",
                         set.c_str());
            return 2;
        }
        // The name is what stands before the first "=", so " uo =0.3" gives "uo" and 0.3. Names
        // are not looked up here, and a repeated name adds a further entry in command-line order.
        s.sets.emplace_back(std::string(trim_blanks(std::string_view(set).substr(0, eq))), v);
    }
    return -1;
}

} // namespace clearsky::detail

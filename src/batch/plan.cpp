#include "batch/plan.h"

#include "batch/numbers.h"
#include "pipeline/geometry.h"
#include "pipeline/pipeline.h"
#include "record/inputs.h"
#include "record/results.h"
#include "record/turbidity.h"
#include "site/site.h"

#include <algorithm>
#include <optional>

namespace clearsky::detail {

namespace {

using namespace record_input;

// The turbidity may also be given as an aerosol optical depth at 500 or 550 nm; such a cell is
// read into beta and converted before the record is evaluated.
enum { AOD500 = N, AOD550, SLOTS };
// Indexed by slot minus N, so the order must match AOD500 and AOD550 in the enum.
const char *const aod_names[2] = {"aod500", "aod550"};

// The result indexes both `column` and `set` in make_plan: below N it is a record field, from N on
// an optical depth, and -1 means neither. The match is exact, so callers trim header names first.
int field_index(const std::string &name) {
    for (int i = 0; i < N; ++i)
        if (name == input_fields[i].name) return i;
    for (int i = AOD500; i < SLOTS; ++i)
        if (name == aod_names[i - N]) return i;
    return -1;
}

bool is_result_column(const std::string &name) {
    for (const ResultField &r : result_fields)
        if (name == r.name) return true;
    return name == status_name;
}

bool is_geometry_column(const std::string &name) {
    for (const GeometryField &g : geometry_fields)
        if (name == g.name) return true;
    return false;
}

bool is_plane_column(const std::string &name) {
    for (const GeometryField &g : plane_fields)
        if (name == g.name) return true;
    return false;
}

std::string quoted(const std::string &s) {
    return "\"" + s + "\"";
}

} // namespace

const char *const typical_column_names[kTypicalColumns] = {
    "typical_uo", "typical_aod550", "typical_alpha", "typical_w", "typical_p", "typical_rog"};

// Also true for aod500 and aod550, whose slots lie beyond the fields of the record itself.
bool is_record_field(const std::string &name) {
    return field_index(name) >= 0;
}

namespace {

// What the header row and the options give: the column of each field (-1: none) and the
// values of --set.
struct Given {
    long column[SLOTS];
    std::optional<float> set[SLOTS];
    long time_column = -1, tilt_column = -1, surface_azimuth_column = -1;
    Given() { std::fill(column, column + SLOTS, -1L); }
    bool operator()(int i) const { return column[i] >= 0 || set[i].has_value(); }
};

// The columns of the header row that a run reads; every other one is carried through unread.
bool read_header(const std::vector<std::string> &header, const Settings &settings, Given &g,
                 std::string &error) {
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name(trim_blanks(header[c]));
        if (is_result_column(name) || (settings.replaced_column && name == replaced_name)) {
            error = "the input column " + quoted(name) + " has the name of a result column";
            return false;
        }
        long *slot = nullptr;
        if (name == "time") {
            slot = &g.time_column;
        } else if (name == "tilt") {
            slot = &g.tilt_column;
        } else if (name == "surface_azimuth") {
            slot = &g.surface_azimuth_column;
        } else if (const int i = field_index(name); i >= 0) {
            slot = &g.column[i];
        }
        if (slot == nullptr) continue;
        if (*slot >= 0) {
            error = "the input has two " + quoted(name) + " columns";
            return false;
        }
        *slot = static_cast<long>(c);
    }
    return true;
}

// The values of --set, each for a record field without a column.
bool read_sets(const Settings &settings, Given &g, std::string &error) {
    for (const auto &[name, value] : settings.sets) {
        const int i = field_index(name);
        if (i < 0) {
            error = "--set " + name +
                    ": not a record field (z, year, month, day, hour, uo, "
                    "beta, aod500, aod550, alfa1, alfa2, pi01, pi02, t, rh, w, p, rog)";
            return false;
        }
        if (g.column[i] >= 0) {
            error = "--set ";
            error += name;
            error += ": the input has a ";
            error += name;
            error += " column";
            return false;
        }
        if (g.set[i]) {
            error = "--set " + name + " is given twice";
            return false;
        }
        g.set[i] = value;
    }
    return true;
}

// With --typical, the atmosphere inputs that neither a column nor --set gives, which the
// typical atmosphere of the site and each row's date gives (bits of the input table).
bool typical_inputs(const Settings &settings, const Given &given, std::uint32_t &typical,
                    std::string &error) {
    typical = 0;
    if (!settings.typical) {
        if (!settings.typical_columns) return true;
        error = "--typical-columns needs --typical";
        return false;
    }
    // The row's date: a time column, or month and day columns (or --set), the year 2008 when
    // none is given, as the sun's position takes them.
    if (given.time_column < 0 && !(given(MONTH) && given(DAY))) {
        error = "--typical needs a date: a time column, or month and day (and year) columns; the "
                "typical atmosphere is that of the date";
        return false;
    }
    for (int i : {UO, ALFA1, ALFA2, P, ROG})
        if (!given(i)) typical |= 1u << i;
    if (!given(BETA) && !given(AOD500) && !given(AOD550)) typical |= 1u << BETA;
    if (!given(W) && !given(T) && !given(RH)) typical |= 1u << W;
    return true;
}

// The sun: a typed zenith angle, or a date and clock time from which it is derived.
bool choose_sun(const Given &given, bool &derive_sun, std::string &error) {
    const bool date_given =
        given.time_column >= 0 || given(YEAR) || given(MONTH) || given(DAY) || given(HOUR);
    if (given(Z) && date_given) {
        error = "both a zenith angle z and a date are given; give either z, or year, month, day "
                "and hour, or time";
        return false;
    }
    if (!given(Z) && !date_given) {
        error = "no sun position: give a z column, year, month, day and hour columns, or a time "
                "column";
        return false;
    }
    if (given.time_column >= 0 && (given(YEAR) || given(MONTH) || given(DAY) || given(HOUR))) {
        error = "a time column excludes year, month, day and hour";
        return false;
    }
    derive_sun = date_given;
    if (derive_sun && given.time_column < 0) {
        for (int i : {MONTH, DAY, HOUR}) {
            if (!given(i)) {
                error = std::string("no ") + input_fields[i].name +
                        ": a date needs month, day and hour (a column or --set each; the year "
                        "defaults to 2008)";
                return false;
            }
        }
    }
    return true;
}

// The turbidity: beta, or an aerosol optical depth at one wavelength (the slot that gives it).
bool choose_turbidity(const Given &given, std::uint32_t typical, int &turbidity,
                      std::string &error) {
    if (given(AOD500) && given(AOD550)) {
        error = "both aod500 and aod550 are given; give one of beta, aod500 and aod550";
        return false;
    }
    turbidity = given(AOD500) ? int{AOD500} : given(AOD550) ? int{AOD550} : int{BETA};
    if (turbidity != BETA && given(BETA)) {
        error = std::string("both beta and ") + aod_names[turbidity - N] +
                " are given; give one of beta, aod500 and aod550";
        return false;
    }
    if (!given(turbidity) && (typical >> BETA & 1u) == 0) {
        error = "no beta: give a beta, aod500 or aod550 column, --set beta=VALUE, or --typical for "
                "the typical atmosphere of the site and date";
        return false;
    }
    return true;
}

// The water vapour: a typed precipitable water, or one derived from t and rh.
bool choose_water(const Given &given, std::uint32_t typical, bool &derive_water, Plan &plan,
                  std::string &error) {
    derive_water = !given(W) && (typical >> W & 1u) == 0;
    if (derive_water && !given(T) && !given(RH)) {
        error = "no precipitable water: give a w column, t and rh columns, --set w=VALUE, or "
                "--typical";
        return false;
    }
    if (derive_water && (!given(T) || !given(RH))) {
        error = std::string("no ") + (given(T) ? "rh" : "t") +
                ": the precipitable water is derived from t and rh (a column or --set each), "
                "or give w";
        return false;
    }
    plan.notes.clear();
    if (!derive_water) {
        for (int i : {T, RH})
            if (given(i))
                plan.notes.push_back(std::string(input_fields[i].name) +
                                     " is not used: the precipitable water w is given");
    }
    return true;
}

// The values of every record: a cell of the row, or the same typed value in every row, in
// the start record.
void plan_inputs(const Given &given, int turbidity, Plan &plan) {
    ModelState &ms = plan.setup.start;
    plan.inputs.clear();
    int asked[N];
    const int asked_count = asked_inputs(plan.setup.derive_sun, plan.setup.derive_water, asked);
    for (int k = 0; k < asked_count; ++k) {
        const int i = asked[k];
        const InputField &f = input_fields[i];
        const int slot = i == BETA ? turbidity : i; // where the value is given
        if (given.column[slot] >= 0) {
            plan.inputs.push_back({f.field, static_cast<std::size_t>(given.column[slot]),
                                   slot < N ? f.name : aod_names[slot - N]});
        } else if (given.set[slot]) {
            ms.*f.field = *given.set[slot];
        } else if (i == P) {
            ms.p = 0; // a missing pressure: estimated for each record
        } else if (f.fallback != nullptr) {
            ms.*f.field = ms.*f.fallback;
        }
    }
    std::sort(plan.inputs.begin(), plan.inputs.end(),
              [](const CellInput &a, const CellInput &b) { return a.column < b.column; });
}

// The plane: the same for every row (an option), or a column of each row.
bool plan_plane(const Given &given, const Settings &settings, Plan &plan, std::string &error) {
    if (!settings.tilt.empty() && given.tilt_column >= 0) {
        error = "both --tilt and a tilt column are given";
        return false;
    }
    if (!settings.surface_azimuth.empty() && given.surface_azimuth_column >= 0) {
        error = "both --surface-azimuth and a surface_azimuth column are given";
        return false;
    }
    plan.plane = !settings.tilt.empty() || !settings.surface_azimuth.empty() ||
                 given.tilt_column >= 0 || given.surface_azimuth_column >= 0;
    plan.tilt = 0;
    plan.surface_azimuth = 180;
    if (!settings.tilt.empty() && !parse_float(settings.tilt, plan.tilt)) {
        error = "--tilt: \"" + settings.tilt + "\" is not a number";
        return false;
    }
    if (!settings.surface_azimuth.empty() &&
        !parse_float(settings.surface_azimuth, plan.surface_azimuth)) {
        error = "--surface-azimuth: \"" + settings.surface_azimuth + "\" is not a number";
        return false;
    }
    if (plan.plane && given.tilt_column < 0 && given.surface_azimuth_column < 0) {
        std::string reasons;
        if (!plane_valid(plan.tilt, plan.surface_azimuth, reasons)) {
            error = "the plane: " + reasons;
            return false;
        }
    }
    plan.tilt_column = given.tilt_column;
    plan.surface_azimuth_column = given.surface_azimuth_column;
    if (!plan.plane && settings.transposition_given)
        plan.notes.emplace_back("--transposition is not used: no plane is given (--tilt, "
                                "--surface-azimuth or a tilt or surface_azimuth column)");
    return true;
}

// The optional output columns: the geometry, the typical values taken; no input column may
// have the name of one that the output adds.
bool plan_outputs(const std::vector<std::string> &header, const Settings &settings, Plan &plan,
                  std::string &error) {
    plan.geometry = settings.geometry;
    // Only the geometry and plane columns show the azimuth.
    plan.setup.start.azimuth_wanted = plan.geometry || plan.plane ? 1 : 0;
    plan.typical_columns = settings.typical_columns;
    const std::uint32_t taken = plan.setup.typical;
    plan.typical_shown = (taken >> UO & 1u) | (taken >> BETA & 1u) << 1 |
                         ((taken >> ALFA1 | taken >> ALFA2) & 1u) << 2 | (taken >> W & 1u) << 3 |
                         (taken >> P & 1u) << 4 | (taken >> ROG & 1u) << 5;
    for (const std::string &h : header) {
        const std::string name(trim_blanks(h));
        const bool typical_column =
            plan.typical_columns &&
            std::find(typical_column_names, typical_column_names + kTypicalColumns, name) !=
                typical_column_names + kTypicalColumns;
        if ((plan.geometry && is_geometry_column(name)) || (plan.plane && is_plane_column(name)) ||
            typical_column) {
            error = "the input column " + quoted(name) + " has the name of an output column";
            return false;
        }
    }
    return true;
}

} // namespace

bool make_plan(const std::vector<std::string> &header, const Settings &settings, Plan &plan,
               std::string &error) {
    Given given;
    std::uint32_t typical = 0;
    bool derive_sun = false, derive_water = false;
    int turbidity = BETA;
    if (!read_header(header, settings, given, error) || !read_sets(settings, given, error) ||
        !typical_inputs(settings, given, typical, error) || !choose_sun(given, derive_sun, error) ||
        !choose_turbidity(given, typical, turbidity, error) ||
        !choose_water(given, typical, derive_water, plan, error))
        return false;

    // The start-up of the console run that asks, with every record, the zenith angle or the
    // date, the ozone and turbidity, the aerosol values, the water (or temperature and
    // humidity), the pressure and the albedo.
    plan.replaced_column = settings.replaced_column;
    plan.digits = settings.digits;
    SiteValues site;
    site.latit = settings.latit;
    site.longit = settings.longit;
    site.altit = settings.altit;
    site.zone = settings.zone;
    site.utc = settings.utc;
    const double aod_wavelength = turbidity == AOD500   ? kAod500
                                  : turbidity == AOD550 ? kAod550
                                                        : 0.0;
    const char *const aod_name = turbidity == BETA ? nullptr : aod_names[turbidity - N];
    setup_run(plan.setup, derive_sun, derive_water, site, settings.un, aod_wavelength, aod_name,
              settings.transposition, typical, Wanted{settings.geometry});
    plan_inputs(given, turbidity, plan);
    if (!plan_plane(given, settings, plan, error)) return false;
    if (!plan_outputs(header, settings, plan, error)) return false;

    plan.time_column = given.time_column;
    plan.columns = header.size();
    plan.zenith_column = given.column[Z] >= 0;
    return true;
}

} // namespace clearsky::detail

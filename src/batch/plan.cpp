#include "batch/plan.h"

#include "batch/numbers.h"
#include "record/geometry.h"
#include "record/inputs.h"
#include "record/pipeline.h"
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
const char *const aod_names[2] = {"aod500", "aod550"};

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

bool is_record_field(const std::string &name) {
    return field_index(name) >= 0;
}

bool make_plan(const std::vector<std::string> &header, const Settings &settings, Plan &plan,
               std::string &error) {
    long column[SLOTS];
    std::fill(column, column + SLOTS, -1L);
    std::optional<float> set[SLOTS];
    long time_column = -1, tilt_column = -1, surface_azimuth_column = -1;

    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name(trim_blanks(header[c]));
        if (is_result_column(name) || (settings.replaced_column && name == replaced_name)) {
            error = "the input column " + quoted(name) + " has the name of a result column";
            return false;
        }
        long *slot = nullptr;
        if (name == "time") {
            slot = &time_column;
        } else if (name == "tilt") {
            slot = &tilt_column;
        } else if (name == "surface_azimuth") {
            slot = &surface_azimuth_column;
        } else if (const int i = field_index(name); i >= 0) {
            slot = &column[i];
        }
        if (slot == nullptr) continue; // carried through unread
        if (*slot >= 0) {
            error = "the input has two " + quoted(name) + " columns";
            return false;
        }
        *slot = static_cast<long>(c);
    }

    for (const auto &[name, value] : settings.sets) {
        const int i = field_index(name);
        if (i < 0) {
            error = "--set " + name +
                    ": not a record field (z, year, month, day, hour, uo, "
                    "beta, aod500, aod550, alfa1, alfa2, pi01, pi02, t, rh, w, p, rog)";
            return false;
        }
        if (column[i] >= 0) {
            error = "--set " + name + ": the input has a " + name + " column";
            return false;
        }
        if (set[i]) {
            error = "--set " + name + " is given twice";
            return false;
        }
        set[i] = value;
    }
    auto given = [&](int i) { return column[i] >= 0 || set[i].has_value(); };

    // The sun: a typed zenith angle, or a date and clock time from which it is derived.
    const bool date_given =
        time_column >= 0 || given(YEAR) || given(MONTH) || given(DAY) || given(HOUR);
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
    if (time_column >= 0 && (given(YEAR) || given(MONTH) || given(DAY) || given(HOUR))) {
        error = "a time column excludes year, month, day and hour";
        return false;
    }
    const bool derive_sun = date_given;
    if (derive_sun && time_column < 0) {
        for (int i : {MONTH, DAY, HOUR}) {
            if (!given(i)) {
                error = std::string("no ") + input_fields[i].name +
                        ": a date needs month, day and hour (a column or --set each; the year "
                        "defaults to 2008)";
                return false;
            }
        }
    }

    // The turbidity: beta, or an aerosol optical depth at one wavelength.
    if (given(AOD500) && given(AOD550)) {
        error = "both aod500 and aod550 are given; give one of beta, aod500 and aod550";
        return false;
    }
    const int turbidity = given(AOD500) ? int{AOD500} : given(AOD550) ? int{AOD550} : int{BETA};
    if (turbidity != BETA && given(BETA)) {
        error = std::string("both beta and ") + aod_names[turbidity - N] +
                " are given; give one of beta, aod500 and aod550";
        return false;
    }
    if (!given(turbidity)) {
        error = "no beta: give a beta, aod500 or aod550 column, or --set beta=VALUE";
        return false;
    }

    // The water vapour: a typed precipitable water, or one derived from t and rh.
    const bool derive_water = !given(W);
    if (derive_water && !given(T) && !given(RH)) {
        error = "no precipitable water: give a w column, t and rh columns, or --set w=VALUE";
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

    // The start-up of the console run that asks, with every record, the zenith angle or the
    // date, the ozone and turbidity, the aerosol values, the water (or temperature and
    // humidity), the pressure and the albedo.
    plan.replaced_column = settings.replaced_column;
    plan.digits = settings.digits;
    ModelState &ms = plan.start;
    start_run(ms, derive_sun, derive_water, settings.utc, settings.latit, settings.longit,
              settings.altit, settings.zone, settings.un);

    // The values of every record: a cell of the row, or the same typed value in every row.
    plan.inputs.clear();
    int asked[N];
    const int asked_count = asked_inputs(derive_sun, derive_water, asked);
    for (int k = 0; k < asked_count; ++k) {
        const int i = asked[k];
        const InputField &f = input_fields[i];
        const int slot = i == BETA ? turbidity : i; // where the value is given
        if (column[slot] >= 0) {
            plan.inputs.push_back({f.field, static_cast<std::size_t>(column[slot]),
                                   slot < N ? f.name : aod_names[slot - N]});
        } else if (set[slot]) {
            ms.*f.field = *set[slot];
        } else if (i == P) {
            ms.p = 0; // a missing pressure: estimated for each record
        } else if (f.fallback != nullptr) {
            ms.*f.field = ms.*f.fallback;
        }
    }
    std::sort(plan.inputs.begin(), plan.inputs.end(),
              [](const CellInput &a, const CellInput &b) { return a.column < b.column; });

    // The plane: the same for every row (an option), or a column of each row.
    if (!settings.tilt.empty() && tilt_column >= 0) {
        error = "both --tilt and a tilt column are given";
        return false;
    }
    if (!settings.surface_azimuth.empty() && surface_azimuth_column >= 0) {
        error = "both --surface-azimuth and a surface_azimuth column are given";
        return false;
    }
    plan.plane = !settings.tilt.empty() || !settings.surface_azimuth.empty() || tilt_column >= 0 ||
                 surface_azimuth_column >= 0;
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
    if (plan.plane && tilt_column < 0 && surface_azimuth_column < 0) {
        std::string reasons;
        if (!plane_valid(plan.tilt, plan.surface_azimuth, reasons)) {
            error = "the plane: " + reasons;
            return false;
        }
    }
    plan.tilt_column = tilt_column;
    plan.surface_azimuth_column = surface_azimuth_column;
    plan.sky = settings.transposition;
    plan.geometry = settings.geometry;
    // Only the geometry and plane columns show the azimuth.
    plan.start.azimuth_wanted = plan.geometry || plan.plane ? 1 : 0;
    for (const std::string &h : header) {
        const std::string name(trim_blanks(h));
        if ((plan.geometry && is_geometry_column(name)) || (plan.plane && is_plane_column(name))) {
            error = "the input column " + quoted(name) + " has the name of an output column";
            return false;
        }
    }

    plan.derive_sun = derive_sun;
    plan.time_column = time_column;
    plan.columns = header.size();
    plan.zenith_column = column[Z] >= 0;
    plan.aod_wavelength = turbidity == AOD500 ? kAod500 : turbidity == AOD550 ? kAod550 : 0.0;
    plan.aod_name = turbidity == BETA ? nullptr : aod_names[turbidity - N];
    return true;
}

} // namespace clearsky::detail

#include "batch/plan.h"

#include "batch/numbers.h"
#include "dialogue/record_steps.h"
#include "site/site.h"

#include <algorithm>
#include <optional>

const char *const kResultColumns[12] = {"z",    "tau550", "taua", "DNI",  "Dif",  "Glo",
                                        "blum", "dlum",   "bpar", "dpar", "gpar", "status"};

namespace {

// The record fields of the console's per-record prompts, with the default that a field takes
// when it has neither a column nor a --set value (null: none; the pressure then counts as
// missing and is estimated from the site).
struct FieldInfo {
    const char *name;
    float ModelState::*field;
    float ModelState::*fallback;
};

enum Index { Z, YEAR, MONTH, DAY, HOUR, UO, BETA, ALFA1, ALFA2, PI01, PI02, T, RH, W, P, ROG, N };

const FieldInfo fields[N] = {
    {"z", &ModelState::z, nullptr},
    {"year", &ModelState::year, &ModelState::yeard},
    {"month", &ModelState::month, nullptr},
    {"day", &ModelState::day, nullptr},
    {"hour", &ModelState::hour, nullptr},
    {"uo", &ModelState::uo, &ModelState::uod},
    {"beta", &ModelState::beta, nullptr},
    {"alfa1", &ModelState::alfa1, &ModelState::alfa1d},
    {"alfa2", &ModelState::alfa2, &ModelState::alfa2d},
    {"pi01", &ModelState::pi01, &ModelState::pi01d},
    {"pi02", &ModelState::pi02, &ModelState::pi02d},
    {"t", &ModelState::t, &ModelState::td},
    {"rh", &ModelState::rh, nullptr},
    {"w", &ModelState::w, nullptr},
    {"p", &ModelState::p, nullptr},
    {"rog", &ModelState::rog, &ModelState::rogd},
};

int field_index(const std::string &name) {
    for (int i = 0; i < N; ++i)
        if (name == fields[i].name) return i;
    return -1;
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
    long column[N];
    std::fill(column, column + N, -1L);
    std::optional<float> set[N];
    long time_column = -1;

    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string name(trim_blanks(header[c]));
        for (int r = 1; r < 12; ++r) {
            if (name == kResultColumns[r]) {
                error = "the input column " + quoted(name) + " has the name of a result column";
                return false;
            }
        }
        long *slot = nullptr;
        if (name == "time") {
            slot = &time_column;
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
                    "beta, alfa1, alfa2, pi01, pi02, t, rh, w, p, rog)";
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
                error = std::string("no ") + fields[i].name +
                        ": a date needs month, day and hour (a column or --set each; the year "
                        "defaults to 2008)";
                return false;
            }
        }
    }

    if (!given(BETA)) {
        error = "no beta: give a beta column or --set beta=VALUE";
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
                plan.notes.push_back(std::string(fields[i].name) +
                                     " is not used: the precipitable water w is given");
    }

    // The start-up of the console run that asks, with every record, the zenith angle or the
    // date, the ozone and turbidity, the aerosol values, the water (or temperature and
    // humidity), the pressure and the albedo.
    ms = ModelState{};
    ms.idata = derive_sun ? 1 : 0;
    ms.jhour = settings.utc ? 1 : 0;
    ms.latit = settings.latit;
    ms.longit = settings.longit;
    ms.altit = settings.altit;
    ms.zone = settings.zone;
    ms.iwater = derive_water ? 1 : 0;
    ms.ipress = 0;
    ms.iaer = 0;
    ms.ialbdo = 0;
    ms.un = settings.un;
    chek1();
    calc_press();

    // The values of every record: a cell of the row, or the same typed value in every row.
    plan.inputs.clear();
    std::vector<int> asked;
    if (derive_sun) {
        asked = {YEAR, MONTH, DAY, HOUR};
    } else {
        asked = {Z};
    }
    for (int i : {UO, BETA, ALFA1, ALFA2, PI01, PI02})
        asked.push_back(i);
    if (derive_water) {
        asked.push_back(T);
        asked.push_back(RH);
    } else {
        asked.push_back(W);
    }
    asked.push_back(P);
    asked.push_back(ROG);
    for (int i : asked) {
        const FieldInfo &f = fields[i];
        if (column[i] >= 0) {
            plan.inputs.push_back({f.field, static_cast<std::size_t>(column[i]), f.name});
        } else if (set[i]) {
            ms.*f.field = *set[i];
        } else if (i == P) {
            ms.p = 0; // a missing pressure: estimated for each record
        } else if (f.fallback != nullptr) {
            ms.*f.field = ms.*f.fallback;
        }
    }
    std::sort(plan.inputs.begin(), plan.inputs.end(),
              [](const CellInput &a, const CellInput &b) { return a.column < b.column; });

    plan.start = ms;
    plan.time_column = time_column;
    plan.columns = header.size();
    plan.zenith_column = column[Z] >= 0;
    return true;
}

// The values of one record, asked at the console. The five switches of the run choose one of
// the rows below; a row lists the fields it asks, in order, with the prompt text of each where
// the row does not use the field's standard text. A combination of switches that matches no
// row asks nothing.
#include "dialogue/console.h"
#include "record/inputs.h"
#include "record/model_state.h"

namespace clearsky::detail {

namespace {

// The fields by their index in the list of record inputs.
using namespace record_input;

// Texts that some rows use instead of the standard ones. They differ from the standard texts
// in small ways (a blank, a letter's case, a word), each on purpose.
const char UO_TWO_BLANKS[] = "Reduced Ozone Vertical Pathlength [atm-cm]:  ";
const char UO_LOWER_VERTICAL[] = "Reduced Ozone vertical Pathlength [atm-cm]: ";
const char UO_NAMED[] = "Reduced Ozone Vertical Pathlength(uo) [atm-cm]: ";
const char ALFA2_COMMA_BLANK[] = "Angsrom's Wavelength Exponents, For Above 0.7 \xb5m: ";
const char ALFA1_LOWER_EXPONENTS[] = "Angsrom's Wavelength exponents,For Below 0.7 \xb5m: ";
const char ALFA2_LOWER_EXPONENTS[] = "Angsrom's Wavelength exponents,For Above 0.7 \xb5m: ";
const char PI01_LOWER_SCATTERING[] = "Aerosol Single-scattering Albedo Below 0.7 \xb5m: ";
const char PI02_LOWER_SCATTERING[] = "Aerosol Single-scattering Albedo Above 0.7 \xb5m: ";
const char PI01_WINGLE[] = "Aerosol Wingle-scattering Albedo Below 0.7 \xb5m: ";
const char PI02_WINGLE[] = "Aerosol Wingle-scattering Albedo Above 0.7 \xb5m: ";
const char ROG_LOWER_ALBEDO[] = "Regional Ground albedo: ";
const char DAY_LOWER_MONTH[] = "Integer Day Of month[e.g.21]: ";
const char DAY_LOWER_OF[] = "Integer Day of Month[e.g.21]: ";
const char HOUR_NAMED[] = "Decimal Hour Of The Day[hour]: ";
const char HOUR_LOWER_OF[] = "Decimal Hour of The Day: ";
const char BETA_NAMED[] = "Angstrom's Turbidity Coefficient[beta]: ";
const char RH_LOWER_HUMIDITY[] = "Relative humidity [%]: ";
const char W_NAMED[] = "Precipitable Water(w) [cm]: ";
const char P_NAMED[] = "Station Pressure(p) [mb or hpa]: ";

// How a row matches the pressure switch: exactly 0 (the row asks the pressure), exactly 1, or
// any value of 1 or more.
enum class Press { Zero, One, AtLeastOne };

struct Ask {
    int field = -1;             // index of the record input; -1: none
    const char *text = nullptr; // nullptr: the field's standard text
};

struct Row {
    float idata;
    float iwater;
    Press ipress;
    float iaer;
    float ialbdo;
    Ask asks[15]; // in the order asked; ends at the first empty entry
};

constexpr Press P0 = Press::Zero;
constexpr Press P1 = Press::One;
constexpr Press GE1 = Press::AtLeastOne;

// clang-format off
const Row rows[] = {
//   idata iwater ipress iaer ialbdo  fields asked, in order
    {0, 0, P0,  0, 0, {{Z}, {UO, UO_TWO_BLANKS}, {BETA}, {ALFA1}, {ALFA2, ALFA2_COMMA_BLANK}, {PI01}, {PI02}, {W}, {P}, {ROG}}},
    {0, 0, P0,  0, 1, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2, ALFA2_COMMA_BLANK}, {PI01}, {PI02}, {W}, {P}}},
    {0, 0, P0,  1, 0, {{Z}, {UO}, {BETA}, {W}, {P}, {ROG}}},
    {0, 0, P0,  1, 1, {{Z}, {UO}, {BETA}, {W}, {P}}},
    {0, 0, P1,  0, 0, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2, ALFA2_COMMA_BLANK}, {PI01}, {PI02}, {W}, {ROG}}},
    {0, 0, P1,  0, 1, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2, ALFA2_COMMA_BLANK}, {PI01}, {PI02}, {W}}},
    {0, 0, P1,  1, 0, {{Z}, {UO}, {BETA}, {W}, {ROG}}},
    {0, 0, P1,  1, 1, {{Z}, {UO}, {BETA}, {W}}},
    {0, 1, P0,  0, 0, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {T}, {RH}, {P}, {ROG}}},
    {0, 1, P0,  0, 1, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {T}, {RH}, {P}}},
    {0, 1, P0,  1, 0, {{Z}, {UO}, {BETA}, {T}, {RH}, {P}, {ROG}}},
    {0, 1, P0,  1, 1, {{Z}, {UO}, {BETA}, {T}, {RH}, {P}}},
    {0, 1, GE1, 0, 0, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01, PI01_LOWER_SCATTERING}, {PI02}, {T}, {RH}, {ROG, ROG_LOWER_ALBEDO}}},
    {0, 1, GE1, 0, 1, {{Z}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {T}, {RH}}},
    {0, 1, GE1, 1, 0, {{Z}, {UO}, {BETA}, {T}, {RH}, {ROG}}},
    {0, 1, GE1, 1, 1, {{Z}, {UO}, {BETA}, {T}, {RH}}},
    {1, 0, P0,  0, 0, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {W}, {P}, {ROG}}},
    {1, 0, P0,  0, 1, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01, PI01_LOWER_SCATTERING}, {PI02, PI02_LOWER_SCATTERING}, {W}, {P}}},
    {1, 0, P0,  1, 0, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {W}, {P}, {ROG, ROG_LOWER_ALBEDO}}},
    {1, 0, P0,  1, 1, {{YEAR}, {MONTH}, {DAY}, {HOUR, HOUR_NAMED}, {UO, UO_NAMED}, {BETA, BETA_NAMED}, {W, W_NAMED}, {P, P_NAMED}}},
    {1, 0, GE1, 0, 0, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {ALFA1, ALFA1_LOWER_EXPONENTS}, {ALFA2, ALFA2_LOWER_EXPONENTS}, {PI01}, {PI02}, {W}, {ROG}}},
    {1, 0, GE1, 0, 1, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01, PI01_WINGLE}, {PI02, PI02_WINGLE}, {W}}},
    {1, 0, GE1, 1, 0, {{YEAR}, {MONTH}, {DAY, DAY_LOWER_MONTH}, {HOUR}, {UO, UO_LOWER_VERTICAL}, {BETA}, {W}, {ROG}}},
    {1, 0, GE1, 1, 1, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {W}}},
    {1, 1, P0,  0, 0, {{YEAR}, {MONTH}, {DAY, DAY_LOWER_OF}, {HOUR}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {T}, {RH, RH_LOWER_HUMIDITY}, {P}, {ROG}}},
    {1, 1, P0,  0, 1, {{YEAR}, {MONTH}, {DAY, DAY_LOWER_OF}, {HOUR}, {UO}, {BETA}, {ALFA1, ALFA1_LOWER_EXPONENTS}, {ALFA2, ALFA2_LOWER_EXPONENTS}, {PI01}, {PI02}, {T}, {RH}, {P}}},
    {1, 1, P0,  1, 0, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {T}, {RH}, {P}, {ROG, ROG_LOWER_ALBEDO}}},
    {1, 1, P0,  1, 1, {{YEAR}, {MONTH}, {DAY, DAY_LOWER_OF}, {HOUR}, {UO}, {BETA}, {T}, {RH}, {P}}},
    {1, 1, GE1, 0, 0, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {T}, {RH}, {ROG, ROG_LOWER_ALBEDO}}},
    {1, 1, GE1, 0, 1, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {ALFA1}, {ALFA2}, {PI01}, {PI02}, {T}, {RH}}},
    {1, 1, GE1, 1, 0, {{YEAR}, {MONTH}, {DAY}, {HOUR}, {UO}, {BETA}, {T}, {RH}, {ROG, ROG_LOWER_ALBEDO}}},
    {1, 1, GE1, 1, 1, {{YEAR}, {MONTH}, {DAY}, {HOUR, HOUR_LOWER_OF}, {UO}, {BETA}, {T}, {RH}}},
};
// clang-format on

bool press_matches(Press rule, float ipress) {
    switch (rule) {
    case Press::Zero:
        return ipress == 0;
    case Press::One:
        return ipress == 1;
    case Press::AtLeastOne:
        return ipress >= 1;
    }
    return false;
}

bool row_matches(const ModelState &ms, const Row &row) {
    return ms.idata == row.idata && ms.iwater == row.iwater &&
           press_matches(row.ipress, ms.ipress) && ms.iaer == row.iaer && ms.ialbdo == row.ialbdo;
}

} // namespace

void ask_record(ModelState &ms) {
    for (const Row &row : rows) {
        if (!row_matches(ms, row)) continue;
        for (const Ask &a : row.asks) {
            if (a.field < 0) break;
            const InputField &f = input_fields[a.field];
            ask(a.text != nullptr ? a.text : f.prompt, ms, f.field);
        }
        return;
    }
}

} // namespace clearsky::detail

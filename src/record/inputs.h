// The values of one record: every field that a record may give, with its unit, the default it
// takes when a run gives it no value, and the console's standard prompt text.
#pragma once

#include "record/model_state.h"

namespace clearsky::detail {

struct InputField {
    const char *name;            // column and --set name of the table program
    float ModelState::*field;    // where the record's value goes
    float ModelState::*fallback; // default when no value is given; null: none (see p)
    const char *unit;            // unit of the value, "" for none
    const char *prompt;          // the console's standard prompt text (0xB5 is the micro sign)
};

// The one list of the fields that a record may give: X(index, field, default, unit, standard
// prompt). `field` names the member both of the record and of the library's clearsky::Record;
// the console's prompt rows, the record steps, the table program, the library and the Python
// extension take the fields from this list. The pressure has no default: a record without one
// is estimated from the site.
// clang-format off
#define CLEARSKY_RECORD_INPUTS(X) \
    X(Z,     z,     nullptr,             "deg",    "Sun's Zenith Angle [deg.]: ") \
    X(YEAR,  year,  &ModelState::yeard,  "",       "Year 4-Digit Integer [e.g.2003]: ") \
    X(MONTH, month, nullptr,             "",       "Integer Month Number[e.g.3 for march]: ") \
    X(DAY,   day,   nullptr,             "",       "Integer Day Of Month[e.g.21]: ") \
    X(HOUR,  hour,  nullptr,             "h",      "Decimal Hour Of The Day: ") \
    X(UO,    uo,    &ModelState::uod,    "atm-cm", "Reduced Ozone Vertical Pathlength [atm-cm]: ") \
    X(BETA,  beta,  nullptr,             "",       "Angstrom's Turbidity Coefficient: ") \
    X(ALFA1, alfa1, &ModelState::alfa1d, "",       "Angsrom's Wavelength Exponents,For Below 0.7 \xb5m: ") \
    X(ALFA2, alfa2, &ModelState::alfa2d, "",       "Angsrom's Wavelength Exponents,For Above 0.7 \xb5m: ") \
    X(PI01,  pi01,  &ModelState::pi01d,  "",       "Aerosol Single-Scattering Albedo Below 0.7 \xb5m: ") \
    X(PI02,  pi02,  &ModelState::pi02d,  "",       "Aerosol Single-Scattering Albedo Above 0.7 \xb5m: ") \
    X(T,     t,     &ModelState::td,     "degC",   "Air Temperature [deg. c]: ") \
    X(RH,    rh,    nullptr,             "%",      "Relative Humidity [%]: ") \
    X(W,     w,     nullptr,             "cm",     "Precipitable Water [cm]: ") \
    X(P,     p,     nullptr,             "hPa",    "Station Pressure [mb or hpa]: ") \
    X(ROG,   rog,   &ModelState::rogd,   "",       "Regional Ground Albedo: ")
// clang-format on

namespace record_input {
// The fields, in the order of the list.
#define CLEARSKY_INPUT_INDEX(index, field, fallback, unit, prompt) index,
enum Index { CLEARSKY_RECORD_INPUTS(CLEARSKY_INPUT_INDEX) N };
#undef CLEARSKY_INPUT_INDEX
} // namespace record_input

#define CLEARSKY_INPUT_ROW(index, field, fallback, unit, prompt)                                   \
    {#field, &ModelState::field, fallback, unit, prompt},
inline constexpr InputField input_fields[record_input::N] = {
    CLEARSKY_RECORD_INPUTS(CLEARSKY_INPUT_ROW)};
#undef CLEARSKY_INPUT_ROW

// The fields asked with every record of a run that derives the sun's position from the date
// (`derive_sun`) or reads the zenith angle, and that derives the precipitable water from t and
// rh (`derive_water`) or reads w, with a typed pressure, aerosol and albedo, in the order the
// console asks them. Writes their indices to `out` and returns their number.
int asked_inputs(bool derive_sun, bool derive_water, int out[record_input::N]);

} // namespace clearsky::detail

#include "record/inputs.h"

#include <initializer_list>

namespace clearsky::detail {

using namespace record_input;

// The pressure has no default: a record without one is estimated from the site.
const InputField input_fields[N] = {
    {"z", &ModelState::z, nullptr, "deg", "Sun's Zenith Angle [deg.]: "},
    {"year", &ModelState::year, &ModelState::yeard, "", "Year 4-Digit Integer [e.g.2003]: "},
    {"month", &ModelState::month, nullptr, "", "Integer Month Number[e.g.3 for march]: "},
    {"day", &ModelState::day, nullptr, "", "Integer Day Of Month[e.g.21]: "},
    {"hour", &ModelState::hour, nullptr, "h", "Decimal Hour Of The Day: "},
    {"uo", &ModelState::uo, &ModelState::uod, "atm-cm",
     "Reduced Ozone Vertical Pathlength [atm-cm]: "},
    {"beta", &ModelState::beta, nullptr, "", "Angstrom's Turbidity Coefficient: "},
    {"alfa1", &ModelState::alfa1, &ModelState::alfa1d, "",
     "Angsrom's Wavelength Exponents,For Below 0.7 \xb5m: "},
    {"alfa2", &ModelState::alfa2, &ModelState::alfa2d, "",
     "Angsrom's Wavelength Exponents,For Above 0.7 \xb5m: "},
    {"pi01", &ModelState::pi01, &ModelState::pi01d, "",
     "Aerosol Single-Scattering Albedo Below 0.7 \xb5m: "},
    {"pi02", &ModelState::pi02, &ModelState::pi02d, "",
     "Aerosol Single-Scattering Albedo Above 0.7 \xb5m: "},
    {"t", &ModelState::t, &ModelState::td, "degC", "Air Temperature [deg. c]: "},
    {"rh", &ModelState::rh, nullptr, "%", "Relative Humidity [%]: "},
    {"w", &ModelState::w, nullptr, "cm", "Precipitable Water [cm]: "},
    {"p", &ModelState::p, nullptr, "hPa", "Station Pressure [mb or hpa]: "},
    {"rog", &ModelState::rog, &ModelState::rogd, "", "Regional Ground Albedo: "},
};

int asked_inputs(bool derive_sun, bool derive_water, int out[N]) {
    int n = 0;
    if (derive_sun) {
        for (int i : {YEAR, MONTH, DAY, HOUR})
            out[n++] = i;
    } else {
        out[n++] = Z;
    }
    for (int i : {UO, BETA, ALFA1, ALFA2, PI01, PI02})
        out[n++] = i;
    if (derive_water) {
        out[n++] = T;
        out[n++] = RH;
    } else {
        out[n++] = W;
    }
    out[n++] = P;
    out[n++] = ROG;
    return n;
}

} // namespace clearsky::detail

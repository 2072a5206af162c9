/*
 * Constant tables that tie each result's name, print format and unit to the ModelState member
 * holding it. The header's extern declarations give these const arrays external linkage.
 */
#include "record/results.h"

namespace clearsky::detail {

// The unit stands both in the format and in the last column, so change them together. A missing
// row would still compile, leaving null pointers at the end.
const ResultField result_fields[kResultCount] = {
    {"tau550", "Aerosol Optical Depth At 550 nm:       %f\n", &ModelState::tau550, ""},
    {"taua", "Broadband Aerosol Optical Depth:       %f\n", &ModelState::taua, ""},
    {"DNI", "Direct Normal Irradiance:              %f (W/m2)\n", &ModelState::DNI, "W/m2"},
    {"Dif", "Diffuse Horizontal Irradiance:         %f (W/m2)\n", &ModelState::Dif, "W/m2"},
    {"Glo", "Global Horizontal Irradiance:          %f (W/m2)\n", &ModelState::Glo, "W/m2"},
    {"blum", "Beam Horizontal Illuminance:           %f (klux)\n", &ModelState::blum, "klux"},
    {"dlum", "Diffuse Horizontal Illuminance:        %f (klux)\n", &ModelState::dlum, "klux"},
    {"bpar", "Beam Horizontal PAR:                   %f (W/m2)\n", &ModelState::bpar, "W/m2"},
    {"dpar", "Diffuse Horizontal PAR:                %f (W/m2)\n", &ModelState::dpar, "W/m2"},
    {"gpar", "Global Horizontal PAR:                 %f (W/m2)\n", &ModelState::gpar, "W/m2"},
};

// Padded like the labels above, so the values line up.
const char zenith_line[] = "\nz:                                     %f\n";
const char zenith_name[] = "z";
const char status_name[] = "status";

} // namespace clearsky::detail

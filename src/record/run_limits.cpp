// The range rules of the run configuration and of the aerosol and albedo values.
#include "record/run_limits.h"

#include "record/replaced.h"

namespace clearsky::detail {

// Angstrom exponents: below -1 the default, from -1 up to 0 zero, above 2.5 the limit 2.5.
// Single-scattering albedos outside 0 to 1: the default. Each range is tested as the condition
// for a value to stay, so a value that is not a number takes the field's default.
void aerosol_limits(ModelState &ms) {
    using namespace record_input;
    if (!(ms.alfa1 >= -1)) replace_input(ms, ms.alfa1, ms.alfa1d, ALFA1);
    if (!(ms.alfa2 >= -1)) replace_input(ms, ms.alfa2, ms.alfa2d, ALFA2);
    if (ms.alfa1 < 0) replace_input(ms, ms.alfa1, 0, ALFA1);
    if (ms.alfa2 < 0) replace_input(ms, ms.alfa2, 0, ALFA2);
    if (ms.alfa1 > 2.5) replace_input(ms, ms.alfa1, 2.5, ALFA1);
    if (ms.alfa2 > 2.5) replace_input(ms, ms.alfa2, 2.5, ALFA2);
    if (!(ms.pi01 >= 0 && ms.pi01 <= 1)) replace_input(ms, ms.pi01, ms.pi01d, PI01);
    if (!(ms.pi02 >= 0 && ms.pi02 <= 1)) replace_input(ms, ms.pi02, ms.pi02d, PI02);
}

// Ground albedo: below 0 (or not a number) the default, above 1 the limit 1.
void ground_albedo_limits(ModelState &ms) {
    if (!(ms.rog >= 0)) replace_input(ms, ms.rog, ms.rogd, record_input::ROG);
    if (ms.rog > 1) replace_input(ms, ms.rog, 1, record_input::ROG);
}

void longitude_limit(ModelState &ms) {
    if (!(ms.longit >= -360 && ms.longit <= 180))
        replace_input(ms, ms.longit, ms.lngitd, replaced_input::LONGIT);
}

// Out-of-range values are replaced by their defaults or limits; a value on a bound stays, and
// a value that is not a number takes the default.
void run_config_limits(ModelState &ms) {
    using namespace replaced_input;
    if (!(ms.altit >= -1 && ms.altit <= 100)) replace_input(ms, ms.altit, ms.altitd, ALTIT);
    if (!(ms.latit >= -90 && ms.latit <= 90)) replace_input(ms, ms.latit, ms.latitd, LATIT);
    longitude_limit(ms);
    if (ms.iaer == 1) aerosol_limits(ms);
    ground_albedo_limits(ms);
    if (!(ms.zone >= -12 && ms.zone <= 12)) replace_input(ms, ms.zone, ms.zoned, ZONE);
}

} // namespace clearsky::detail

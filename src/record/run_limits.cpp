// The range rules of the run configuration and of the aerosol and albedo values.
#include "record/run_limits.h"

// Angstrom exponents: below -1 the default, from -1 up to 0 zero, above 2.5 the limit 2.5.
// Single-scattering albedos outside 0 to 1: the default. Each range is tested as the condition
// for a value to stay, so a value that is not a number takes the field's default.
void aerosol_limits(ModelState &ms) {
    if (!(ms.alfa1 >= -1)) ms.alfa1 = ms.alfa1d;
    if (!(ms.alfa2 >= -1)) ms.alfa2 = ms.alfa2d;
    if (ms.alfa1 < 0) ms.alfa1 = 0;
    if (ms.alfa2 < 0) ms.alfa2 = 0;
    if (ms.alfa1 > 2.5) ms.alfa1 = 2.5;
    if (ms.alfa2 > 2.5) ms.alfa2 = 2.5;
    if (!(ms.pi01 >= 0 && ms.pi01 <= 1)) ms.pi01 = ms.pi01d;
    if (!(ms.pi02 >= 0 && ms.pi02 <= 1)) ms.pi02 = ms.pi02d;
}

// Ground albedo: below 0 (or not a number) the default, above 1 the limit 1.
void ground_albedo_limits(ModelState &ms) {
    if (!(ms.rog >= 0)) ms.rog = ms.rogd;
    if (ms.rog > 1) ms.rog = 1;
}

// Out-of-range values are replaced by their defaults or limits; a value on a bound stays, and
// a value that is not a number takes the default.
void chek1(ModelState &ms) {
    if (!(ms.altit >= -1 && ms.altit <= 100)) ms.altit = ms.altitd;
    if (!(ms.latit >= -90 && ms.latit <= 90)) ms.latit = ms.latitd;
    if (!(ms.longit >= -360 && ms.longit <= 180)) ms.longit = ms.lngitd;
    if (ms.iaer == 1) aerosol_limits(ms);
    ground_albedo_limits(ms);
    if (!(ms.zone >= -12 && ms.zone <= 12)) ms.zone = ms.zoned;
}

// The run configuration: switches, site, NO2 column and the run-wide aerosol, albedo and
// pressure values, asked once at start-up, then brought into range.
#include "dialogue/console.h"
#include "dialogue/model_state.h"

void read_parms() {
    ask("Main Data Switch[Idata]: ", ms.idata);
    if (ms.idata >= 1) {
        ask("  Selects The Correct Time Reference[Jhour]: ", ms.jhour);
        ask("  Location Latitude, + For North, - For South[Latit]: ", ms.latit);
        ask("  Location Longitude, + For East, - For West[Longit]: ", ms.longit);
        ask("  Elevation[km]: ", ms.altit);
        ask("  Time Zone In Hours From Greenwich, + For E, - For W[zone]: ", ms.zone);
    }
    ask("Data Switch For Precipitable Water[Iwater]: ", ms.iwater);
    ask("Indicates Wether The site pressure is available sequentially or not[Ipress]: ", ms.ipress);
    ask("Data Switch To Select The Proper Aerosol Climatology[Iaer]: ", ms.iaer);
    if (ms.iaer == 1) {
        ask("  Angsrom's Wavelength Exponents For Below 0.7 \xb5m[alfa1]: ", ms.alfa1);
        ask("  Angsrom's Wavelength Exponents For Above 0.7 \xb5m[alfa2]: ", ms.alfa2);
        ask("  Aerosol Single-Scattering Albedo Below 0.7 \xb5m[pi01]: ", ms.pi01);
        ask("  Aerosol Single-Scattering Albedo Above 0.7 \xb5m[pi02]: ", ms.pi02);
    }
    ask("Indicates Wether The Ground Albedo Is Available Sequentially Or Not[Ialbedo]: ",
        ms.ialbdo);
    if (ms.ialbdo == 1) ask("  Regional Ground Albedo[rog !Albedo]: ", ms.rog);
    ask("Reduced NO2 Vertical Pathlength[un]: ", ms.un);
    if (ms.ipress == 1 && ms.idata == 0) ask("Station Pressure[mb or hpa][p]: ", ms.p);
}

// Angstrom exponents: below -1 the default, from -1 up to 0 zero, above 2.5 the limit 2.5.
// Single-scattering albedos outside 0 to 1: the default. Each range is tested as the condition
// for a value to stay, so a value that is not a number takes the field's default.
void aerosol_limits() {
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
void ground_albedo_limits() {
    if (!(ms.rog >= 0)) ms.rog = ms.rogd;
    if (ms.rog > 1) ms.rog = 1;
}

// Out-of-range values are replaced by their defaults or limits; a value on a bound stays, and
// a value that is not a number takes the default.
void chek1() {
    if (!(ms.altit >= -1 && ms.altit <= 100)) ms.altit = ms.altitd;
    if (!(ms.latit >= -90 && ms.latit <= 90)) ms.latit = ms.latitd;
    if (!(ms.longit >= -360 && ms.longit <= 180)) ms.longit = ms.lngitd;
    if (ms.iaer == 1) aerosol_limits();
    ground_albedo_limits();
    if (!(ms.zone >= -12 && ms.zone <= 12)) ms.zone = ms.zoned;
}

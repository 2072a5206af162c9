// The run configuration: switches, site, NO2 column and the run-wide aerosol, albedo and
// pressure values, asked once at start-up.
#include "dialogue/console.h"
#include "dialogue/program.h"

namespace clearsky::detail {

// Fills ms in place, one question at a time. Later questions depend on earlier answers, so the
// order of the calls matters; a member whose question is skipped is not set here.
void ask_run_config(ModelState &ms) {
    ask("Main Data Switch[Idata]: ", ms, &ModelState::idata);
    // A negative idata skips the site questions as 0 does, but it also fails the == 0 test for the
    // station pressure at the end.
    if (ms.idata >= 1) {
        ask("  Selects The Correct Time Reference[Jhour]: ", ms, &ModelState::jhour);
        ask("  Location Latitude, + For North, - For South[Latit]: ", ms, &ModelState::latit);
        ask("  Location Longitude, + For East, - For West[Longit]: ", ms, &ModelState::longit);
        ask("  Elevation[km]: ", ms, &ModelState::altit);
        ask("  Time Zone In Hours From Greenwich, + For E, - For W[zone]: ", ms, &ModelState::zone);
    }
    ask("Data Switch For Precipitable Water[Iwater]: ", ms, &ModelState::iwater);
    ask("Indicates Wether The site pressure is available sequentially or not[Ipress]: ", ms,
        &ModelState::ipress);
    ask("Data Switch To Select The Proper Aerosol Climatology[Iaer]: ", ms, &ModelState::iaer);
    if (ms.iaer == 1) {
        // The micro sign is the single Latin-1 byte 0xB5, not UTF-8; the hex escape ends there
        // because m is no hex digit.
        ask("  Angsrom's Wavelength Exponents For Below 0.7 \xb5m[alfa1]: ", ms,
            &ModelState::alfa1);
        ask("  Angsrom's Wavelength Exponents For Above 0.7 \xb5m[alfa2]: ", ms,
            &ModelState::alfa2);
        ask("  Aerosol Single-Scattering Albedo Below 0.7 \xb5m[pi01]: ", ms, &ModelState::pi01);
        ask("  Aerosol Single-Scattering Albedo Above 0.7 \xb5m[pi02]: ", ms, &ModelState::pi02);
    }
    ask("Indicates Wether The Ground Albedo Is Available Sequentially Or Not[Ialbedo]: ", ms,
        &ModelState::ialbdo);
    if (ms.ialbdo == 1) ask("  Regional Ground Albedo[rog !Albedo]: ", ms, &ModelState::rog);
    ask("Reduced NO2 Vertical Pathlength[un]: ", ms, &ModelState::un);
    // Needs both switches answered above: ipress 1 with idata 0 asks for p, while ipress 1 with
    // idata 1 has asked for the elevation instead.
    if (ms.ipress == 1 && ms.idata == 0)
        ask("Station Pressure[mb or hpa][p]: ", ms, &ModelState::p);
}

} // namespace clearsky::detail

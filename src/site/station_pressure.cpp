// Station pressure [hPa] estimated from the site elevation altit [km] and latitude latit [deg]
// when the operator does not supply it.
#include "dialogue/model_state.h"
#include "site/site.h"

#include <cmath>

namespace {

// The one pressure estimate. `high_inclusive` chooses altit >= 10 km instead of altit > 10 km
// for the high-elevation formula; `lat_inclusive` chooses a latitude distance from 45 deg of
// at least epsiln instead of more than epsiln for the latitude correction.
void pressure_estimate(bool high_inclusive, bool lat_inclusive) {
    const double altit = ms.altit;
    const bool high = high_inclusive ? altit >= 10 : altit > 10;
    if (high) {
        // Above 10 km: a fit of ln p in the height above 10 km.
        const double n = 5.5797 - 0.14395 * (altit - 10);
        const double d = 1 - 0.0006335 * (altit - 10);
        ms.p = f32(std::exp(n / d));
        return;
    }

    // Up to 10 km: sea-level pressure at 45 deg reduced with height, times a latitude
    // correction that is 1 at 45 deg.
    ms.pcor = 1;
    ms.alati = f32(std::fabs(static_cast<double>(ms.latit)));
    const double dist = std::fabs(static_cast<double>(ms.alati) - 45);
    const bool corrected = lat_inclusive ? dist >= ms.epsiln : dist > ms.epsiln;
    if (corrected) {
        const double latit = ms.latit;
        ms.phi2 = f32(latit * latit);
        const double alati = ms.alati;
        const double phi2 = ms.phi2;
        ms.pcor1 = f32(0.993 + 0.00020783 * alati - 0.0000011589 * phi2);
        ms.pcor2 = f32(0.008855 - 0.00015236 * alati - 0.00000092907 * phi2);
        ms.pcor = f32(static_cast<double>(ms.pcor1) + altit * static_cast<double>(ms.pcor2));
    }
    ms.p = f32(1013.25 * static_cast<double>(ms.pcor) *
               std::exp(0.00177 - 0.11963 * altit - 0.00136 * (altit * altit)));
}

} // namespace

// Start-up estimate. It runs unless the run itself supplies the pressure: with idata = 0 and
// ipress = 0 every record asks for it, with idata = 0 and ipress = 1 it is typed once at
// start-up. In every other run (the sun derived from the date, or a pressure switch that
// selects no prompt) no other step gives p a value, and the run would otherwise be modelled
// at zero pressure, so the estimate from the site is used.
void calc_press() {
    if (ms.idata == 0 && (ms.ipress == 0 || ms.ipress == 1)) return;
    pressure_estimate(false, false);
}

// Per-record estimate: a pressure typed with the record (ipress = 0) below 100 hPa counts as
// missing and is replaced.
void eval_press() {
    if (!(ms.p < 100 && ms.ipress == 0)) return;
    pressure_estimate(true, true);
}

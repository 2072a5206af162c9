// Station pressure [hPa] estimated from the site elevation altit [km] and latitude latit [deg]
// when the operator does not supply it.
#include "record/kept.h"
#include "record/model_state.h"
#include "record/replaced.h"
#include "site/site.h"

#include <cmath>

namespace clearsky::detail {

namespace {

PressureEstimate estimate(double altit, double latit, double epsiln, bool high_inclusive,
                          bool lat_inclusive) {
    PressureEstimate e;
    const bool high = high_inclusive ? altit >= 10 : altit > 10;
    if (high) {
        // Above 10 km: a fit of ln p in the height above 10 km.
        const double n = 5.5797 - 0.14395 * (altit - 10);
        const double d = 1 - 0.0006335 * (altit - 10);
        e.p = f32(std::exp(n / d));
        return e;
    }

    // Up to 10 km: sea-level pressure at 45 deg reduced with height, times a latitude
    // correction that is 1 at 45 deg.
    e.low = true;
    e.pcor = 1;
    e.alati = f32(std::fabs(latit));
    const double alati = e.alati;
    const double dist = std::fabs(alati - 45);
    e.corrected = lat_inclusive ? dist >= epsiln : dist > epsiln;
    if (e.corrected) {
        e.phi2 = f32(latit * latit);
        const double phi2 = e.phi2;
        e.pcor1 = f32(0.993 + 0.00020783 * alati - 0.0000011589 * phi2);
        e.pcor2 = f32(0.008855 - 0.00015236 * alati - 0.00000092907 * phi2);
        const double pcor1 = e.pcor1, pcor2 = e.pcor2;
        e.pcor = f32(pcor1 + altit * pcor2);
    }
    const double pcor = e.pcor;
    e.p = f32(1013.25 * pcor * std::exp(0.00177 - 0.11963 * altit - 0.00136 * (altit * altit)));
    return e;
}

// The last estimate of this thread with the values that formed it: the records of a grid
// share the elevation, and the latitude along each row of longitudes.
struct PressureKept {
    Kept<PressureEstimate, 5> last;
};

} // namespace

PressureEstimate pressure_estimate(double altit, double latit, double epsiln, bool high_inclusive,
                                   bool lat_inclusive) {
    return with_kept<PressureKept>([&](PressureKept &k) {
        return k.last.get(
            {altit, latit, epsiln, high_inclusive ? 1.0 : 0.0, lat_inclusive ? 1.0 : 0.0},
            [&](PressureEstimate &e) {
                e = estimate(altit, latit, epsiln, high_inclusive, lat_inclusive);
            });
    });
}

// Stores an estimate: p always, the intermediates of the branch it took; the others keep
// their earlier values.
static void store(ModelState &ms, const PressureEstimate &e) {
    ms.p = e.p;
    if (!e.low) return;
    ms.pcor = e.pcor;
    ms.alati = e.alati;
    if (!e.corrected) return;
    ms.phi2 = e.phi2;
    ms.pcor1 = e.pcor1;
    ms.pcor2 = e.pcor2;
}

// Start-up estimate. It runs unless the run itself supplies the pressure: with idata = 0 and
// ipress = 0 every record asks for it, with idata = 0 and ipress = 1 it is typed once at
// start-up. In every other run (the sun derived from the date, or a pressure switch that
// selects no prompt) no other step gives p a value, and the run would otherwise be modelled
// at zero pressure, so the estimate from the site is used.
void startup_pressure(ModelState &ms) {
    const double idata = ms.idata, ipress = ms.ipress;
    const double altit = ms.altit, latit = ms.latit, epsiln = ms.epsiln;
    if (idata == 0 && (ipress == 0 || ipress == 1)) return;
    store(ms, pressure_estimate(altit, latit, epsiln, false, false));
}

// Per-record estimate: a pressure typed with the record (ipress = 0) below 100 hPa counts as
// missing and is replaced. A pressure of 0 says that none is known; any other value below 100
// is recorded as replaced.
// The estimate of the start state's site, kept in the state, is taken when the record's
// elevation, latitude and tolerance have the bits it was formed from.
void record_pressure(ModelState &ms) {
    const double p = ms.p, ipress = ms.ipress;
    const double altit = ms.altit, latit = ms.latit, epsiln = ms.epsiln;
    if (!(p < 100 && ipress == 0)) return;
    if (p != 0) ms.replaced |= std::uint32_t{1} << record_input::P;
    const KeptPressure &k = ms.site_pressure;
    if (k.branch >= 0 && same_bits(k.altit, ms.altit) && same_bits(k.latit, ms.latit) &&
        same_bits(k.epsiln, ms.epsiln)) {
        PressureEstimate e;
        e.p = k.p;
        e.low = k.branch >= 1;
        e.corrected = k.branch == 2;
        e.alati = k.alati;
        e.phi2 = k.phi2;
        e.pcor1 = k.pcor1;
        e.pcor2 = k.pcor2;
        e.pcor = k.pcor;
        store(ms, e);
        return;
    }
    store(ms, pressure_estimate(altit, latit, epsiln, true, true));
}

void keep_site_pressure(ModelState &ms) {
    const PressureEstimate e = pressure_estimate(ms.altit, ms.latit, ms.epsiln, true, true);
    KeptPressure &k = ms.site_pressure;
    k.branch = e.corrected ? 2 : e.low ? 1 : 0;
    k.altit = ms.altit;
    k.latit = ms.latit;
    k.epsiln = ms.epsiln;
    k.p = e.p;
    k.alati = e.alati;
    k.phi2 = e.phi2;
    k.pcor1 = e.pcor1;
    k.pcor2 = e.pcor2;
    k.pcor = e.pcor;
}

} // namespace clearsky::detail

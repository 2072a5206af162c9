// Precipitable water [cm] from the air temperature and the relative humidity of the record.
#include "record/model_state.h"
#include "site/site.h"

#include <cmath>

namespace clearsky::detail {

void water_from_humidity(ModelState &ms) {
    const double iwater = ms.iwater, tabs = ms.tabs, rh = ms.rh;
    if (iwater != 1) return;

    // Saturation vapour pressure [hPa] over water, as a function of tabs / 100.
    ms.t0 = f32(tabs / 100);
    const double t0 = ms.t0;
    ms.es = f32(std::exp(22.329699 - 49.140396 / t0 - 10.921853 / (t0 * t0) - 0.39015156 * t0));
    const double es = ms.es;

    // Water-vapour pressure [hPa] and density [g/m3].
    ms.ev = f32(rh * 0.01 * es);
    const double ev = ms.ev;
    ms.rov = f32(216.7 * ev / tabs);
    const double rov = ms.rov;

    // Scale height of the water vapour [km], as a function of tabs / 273.15 K.
    ms.t1 = f32(tabs / 273.15);
    const double t1 = ms.t1;
    ms.hv = f32(0.4976 + 1.5265 * t1 + std::exp(13.6897 * t1 - 14.9188 * std::pow(t1, 3.0)));
    const double hv = ms.hv;

    // Column of water vapour: scale height [km] times density [g/m3], in cm of liquid water.
    ms.w = f32(0.1 * hv * rov);
}

} // namespace clearsky::detail

// Broadband aerosol optical depth: the model's broadband beam normal irradiance compared with
// the one the same atmosphere would let through without aerosol extinction.
#include "derived/derived.h"
#include "record/model_state.h"

#include <cmath>

namespace clearsky::detail {

void broadband_aod(ModelState &ms) {
    const double enorm1 = ms.enorm1, enorm2 = ms.enorm2, ebn = ms.ebn;
    const double trana1 = ms.trana1, trana2 = ms.trana2, masa = ms.masa;

    ms.enorm0 = f32(enorm1 / trana1 + enorm2 / trana2);
    const double enorm0 = ms.enorm0;
    // Broadband aerosol transmittance, floored at 0.000001. When the beam irradiance and its
    // aerosol-free value are both 0 the ratio is not a number, and the depth keeps 9.99.
    const float q = f32(ebn / enorm0);
    if (q < 0.000001)
        ms.trana = 0.000001f;
    else
        ms.trana = q;
    const double trana = ms.trana;
    ms.taua = 9.99f;
    if (trana > 0.000000001) ms.taua = f32(-std::log(trana) / masa);
}

} // namespace clearsky::detail

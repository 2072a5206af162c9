// Broadband aerosol optical depth: the model's broadband beam normal irradiance compared with
// the one the same atmosphere would let through without aerosol extinction.
#include "derived/derived.h"
#include "dialogue/model_state.h"

#include <cmath>

void broadband() {
    ms.enorm0 = f32(static_cast<double>(ms.enorm1) / ms.trana1 +
                    static_cast<double>(ms.enorm2) / ms.trana2);
    // Broadband aerosol transmittance, floored at 0.000001. When the beam irradiance and its
    // aerosol-free value are both 0 the ratio is not a number, and the depth keeps 9.99.
    const float q = f32(static_cast<double>(ms.ebn) / ms.enorm0);
    if (q < 0.000001)
        ms.trana = 0.000001f;
    else
        ms.trana = q;
    ms.taua = 9.99f;
    if (ms.trana > 0.000000001) ms.taua = f32(-std::log(static_cast<double>(ms.trana)) / ms.masa);
}

#include "atmosphere/typical.h"

#include "record/model_state.h"

#include <cmath>

namespace clearsky::detail {

// Provisional values: a fixed atmosphere thinned with elevation; the formulas by latitude,
// longitude and season replace it.
TypicalAtmosphere typical_atmosphere(double latitude, double longitude, double altitude_km,
                                     int year, int month, int day) {
    (void)latitude, (void)longitude, (void)year, (void)month, (void)day;
    TypicalAtmosphere a;
    a.uo = 0.3f;
    a.w = f32(1.5 * std::exp(-altitude_km / 2.0));
    a.aod550 = f32(0.10 * std::exp(-altitude_km / 1.5));
    a.alpha = 1.3f;
    a.p = f32(1013.25 * std::pow(1 - 2.25577e-5 * altitude_km * 1000, 5.25588));
    a.rog = 0.2f;
    return a;
}

} // namespace clearsky::detail

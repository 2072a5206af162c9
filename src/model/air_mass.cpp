// Relative optical air masses of the record's zenith angle and the squares that the rational
// transmittance fits use. The procedure is defined in model/steps.h; here it is called out of
// line, beside the formula of one air mass.
#include "model/model.h"
#include "model/steps.h"
#include "record/model_state.h"
#include "record/pairs.h"

#include <cmath>

namespace clearsky::detail {

// m = 1 / (cos z + a * z^b / (c - z)^d), z in degrees. Every c exceeds 90, so the base c - z
// stays positive for an admitted zenith angle. Near the zenith the formulas dip just below 1;
// the air mass is never less than 1.
double air_mass(double z, double zcos, double a, double b, double c, double d) {
    const double zb = std::pow(z, b), czd = std::pow(c - z, d);
    return inlined::air_mass_of_powers(zcos, Pair{a, a}, Pair{zb, zb}, Pair{czd, czd})[0];
}

void air_masses(ModelState &ms) {
    inlined::air_masses(ms);
}

} // namespace clearsky::detail

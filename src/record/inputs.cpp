/*
 * Turns the two run switches into the ordered list of input indices that a record must supply.
 */
#include "record/inputs.h"

#include <initializer_list>

namespace clearsky::detail {

using namespace record_input;

int asked_inputs(bool derive_sun, bool derive_water, int out[N]) {
    int n = 0;
    if (derive_sun) {
        for (int i : {YEAR, MONTH, DAY, HOUR})
            out[n++] = i;
    } else {
        out[n++] = Z;
    }
    for (int i : {UO, BETA, ALFA1, ALFA2, PI01, PI02})
        out[n++] = i;
    if (derive_water) {
        out[n++] = T;
        out[n++] = RH;
    } else {
        out[n++] = W;
    }
    out[n++] = P;
    out[n++] = ROG;
    // From 10 entries (1+6+1+2) to 14 (4+6+2+2), so N = 16 slots suffice.
    return n;
}

} // namespace clearsky::detail

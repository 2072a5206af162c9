// Rayleigh, mixed-gas, ozone, nitrogen-dioxide and water-vapour transmittances of the two
// bands (below and above 0.7 um), along the beam and, for NO2 and water vapour, at the
// diffuse air mass amd. Each is a rational fit of an air mass and an absorber amount. The
// procedures are defined in model/steps.h; here they are called out of line.
#include "model/model.h"
#include "model/model_kept.h"
#include "model/steps.h"
#include "record/model_state.h"

namespace clearsky::detail {

void gas_transmittances_band1(ModelState &ms, ModelKept &k) {
    inlined::gas_transmittances_band1(ms, k);
}

void gas_transmittances_band2(ModelState &ms, ModelKept &k) {
    inlined::gas_transmittances_band2(ms, k);
}

void gas_transmittances_band1(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { gas_transmittances_band1(ms, k); });
}

void gas_transmittances_band2(ModelState &ms) {
    with_kept<ModelKept>([&](ModelKept &k) { gas_transmittances_band2(ms, k); });
}

} // namespace clearsky::detail

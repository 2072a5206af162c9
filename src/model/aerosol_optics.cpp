#include "dialogue/model_state.h"
#include "model/model.h"

void coeff_of_alpha() {}
void aerosol_albedos_trans_2bands() {}

#include "dialogue/model_state.h"
#include "model/model.h"

void trans_band1() {}
void trans_band2() {}

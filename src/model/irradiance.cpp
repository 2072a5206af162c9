#include "dialogue/model_state.h"
#include "model/model.h"

void band1() {}
void band2() {}
void tarsilv2() {}

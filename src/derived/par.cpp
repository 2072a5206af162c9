#include "derived/derived.h"
#include "dialogue/model_state.h"

void PAR() {}

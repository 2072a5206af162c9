#include "dialogue/model_state.h"
#include "model/model.h"

void volmek() {}

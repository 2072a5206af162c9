#include "dialogue/model_state.h"
#include "site/site.h"

void calc_press() {}
void eval_press() {}

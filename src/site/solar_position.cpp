#include "dialogue/model_state.h"
#include "site/site.h"

void conv2univ_time() {}
void sunpsa() {}

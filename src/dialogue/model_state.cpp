#include "dialogue/model_state.h"

thread_local ModelState ms;

/*
 * Gives each thread its own record, which lasts until that thread ends.
 */
#include "dialogue/model_state.h"

CLEARSKY_CONSTINIT thread_local ModelState ms;

// Range rules of the run configuration and of the aerosol and ground-albedo values: an
// out-of-range value is replaced by its default or limit.
#pragma once

#include "record/model_state.h"

namespace clearsky::detail {

void longitude_limit(ModelState &ms);      // the longitude's range rule, part of the next
void run_config_limits(ModelState &ms);    // replaces out-of-range run-configuration values
void aerosol_limits(ModelState &ms);       // brings alfa1, alfa2, pi01, pi02 into range
void ground_albedo_limits(ModelState &ms); // brings rog into 0 to 1

} // namespace clearsky::detail

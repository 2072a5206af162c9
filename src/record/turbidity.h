// A record's turbidity given as an aerosol optical depth instead of the Angstrom turbidity
// coefficient beta.
#pragma once

#include "record/model_state.h"

#include <string>

namespace clearsky::detail {

// The wavelengths [um] at which an optical depth may be given.
constexpr double kAod500 = 0.5;
constexpr double kAod550 = 0.55;

// Sets beta from the aerosol optical depth `aod` at `wavelength` [um]: beta = aod *
// wavelength^alfa2, the inverse of the model's own law tau550 = beta / 0.55^alfa2, with the
// record's alfa2 as the silent defaults will leave it (the record's values must be loaded),
// so that an optical depth at 550 nm comes back as tau550 to the rounding of single
// precision. A beta above 1.1 is then limited as any typed beta is. Returns false and leaves
// beta as it is for a negative or NaN `aod`, which rejects the record.
bool beta_from_aod(ModelState &ms, float aod, double wavelength);

// The cause of such a rejection in words, as the table program's status gives it, for the
// optical depth named `name` ("aod500" or "aod550"): "aod550 -0.100000 below 0" or
// "aod550 nan is not a number".
void append_aod_reason(std::string &out, const char *name, float aod);

} // namespace clearsky::detail

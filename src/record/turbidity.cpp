#include "record/turbidity.h"

#include "record/format.h"
#include "record/run_limits.h"

#include <cmath>
#include <cstdint>

namespace clearsky::detail {

bool beta_from_aod(ModelState &ms, float aod, double wavelength) {
    if (!(aod >= 0)) return false;
    // The exponent that the model will use: the record's alfa2 through the same limits as
    // the silent defaults, the other aerosol values left as loaded. What the limits replace
    // here is named by the record's own rules, when the record is modelled.
    const float alfa1 = ms.alfa1, alfa2 = ms.alfa2, pi01 = ms.pi01, pi02 = ms.pi02;
    const std::uint32_t replaced = ms.replaced;
    aerosol_limits(ms);
    const double exponent = ms.alfa2;
    ms.alfa1 = alfa1;
    ms.alfa2 = alfa2;
    ms.pi01 = pi01;
    ms.pi02 = pi02;
    ms.replaced = replaced;
    ms.beta = f32(static_cast<double>(aod) * std::pow(wavelength, exponent));
    return true;
}

void append_aod_reason(std::string &out, const char *name, float aod) {
    out += name;
    out += ' ';
    char text[64];
    out.append(text, format_f(text, aod));
    out += std::isnan(aod) ? " is not a number" : " below 0";
}

} // namespace clearsky::detail

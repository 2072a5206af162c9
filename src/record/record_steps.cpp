// The per-record steps that every client runs in the same order: the temperature step, the
// record test, the silent defaults and the record's geometry.
#include "record/record_steps.h"

#include "record/inputs.h"
#include "record/replaced.h"
#include "record/run_limits.h"

#include <cmath>

namespace clearsky::detail {

// Air temperature used by the record and its absolute value [K]. Only a run that derives the
// water vapour types the temperature; every other run uses the default 15 degC.
void temperature_step(ModelState &ms) {
    if (ms.iwater != 1) ms.t = ms.td;
    ms.tabs = f32(static_cast<double>(ms.t) + 273.15);
}

namespace {

using Field = float ModelState::*;

// The record inputs that the lines show, from the list of inputs, and the water switch.
constexpr Field BETA = input_fields[record_input::BETA].field;
constexpr Field RH = input_fields[record_input::RH].field;
constexpr Field T = input_fields[record_input::T].field;
constexpr Field W = input_fields[record_input::W].field;
constexpr Field IWATER = &ModelState::iwater;

constexpr bool REJECTS = true;
constexpr bool REPORTS = false; // printed only beside a line that rejects

} // namespace

// Plausibility test of the record just read: a negative turbidity, a temperature outside
// (-70, 70] degC or a precipitable water outside [0, 10] cm rejects it, with one line per
// condition that holds. A value that is not a number lies outside every range: each range is
// written as the negated condition for a value to pass, which a NaN always meets; a NaN
// turbidity, which "beta < 0" does not catch, has a line of its own.
// clang-format off
const RejectionLine rejection_lines[kRejectionLines] = {
//   condition under which the line is printed, whether it rejects
//      console text, the fields its "%f"s show
//      the cause in words, the field its "%f" shows
    {[](const ModelState &m) { return m.beta < 0; }, REJECTS,
        "beta<0\n", nullptr, nullptr,
        "beta %f below 0", BETA},
    {[](const ModelState &m) { return std::isnan(m.beta); }, REJECTS,
        "beta= %f\n", BETA, nullptr,
        "beta %f is not a number", BETA},
    // A typed water below 0; the water line below holds too.
    {[](const ModelState &m) { return m.iwater == 0 && m.w < 0; }, REJECTS,
        "iwater==0 %f && w<0  %f\n", IWATER, W,
        "w %f typed below 0", W},
    {[](const ModelState &m) { return !(m.rh > 0 && m.rh <= 100); }, REPORTS,
        "rh= %f\n", RH, nullptr,
        nullptr, nullptr},
    {[](const ModelState &m) { return !(m.t > -70 && m.t <= 70); }, REJECTS,
        "t= %f\n", T, nullptr,
        "t %f outside -70 to 70", T},
    {[](const ModelState &m) { return !(m.w >= 0 && m.w <= 10); }, REJECTS,
        "w= %f\n", W, nullptr,
        "w %f outside 0 to 10", W},
};
// clang-format on

// The lines unrolled, so that each line's condition is a known function the compiler writes
// in place of the call through the table.
bool rejected(const ModelState &m) {
#pragma GCC unroll 8
    for (const RejectionLine &l : rejection_lines)
        if (l.rejects && l.holds(m)) return true;
    return false;
}

bool printed(const RejectionLine &line, const ModelState &m) {
    return m.flag2 == 1 && line.holds(m);
}

void record_check(ModelState &ms) {
    ms.flag2 = rejected(ms) ? 1 : 0;
}

// Out-of-range values of an accepted record are replaced without a word. Each bound is
// compared as the double it is written as, so a typed 0.6 (0.60000002 in single precision)
// lies above 0.6 and is replaced. Each range is tested as the condition for a value to stay,
// so a value that is not a number is replaced too, by the field's default.
void per_record_defaults(ModelState &ms) {
    using namespace record_input;
    if (!(ms.uo >= 0 && ms.uo <= 0.6)) replace_input(ms, ms.uo, ms.uod, UO);
    if (!(ms.un >= 0 && ms.un <= 0.1)) replace_input(ms, ms.un, ms.und, replaced_input::UN);
    if (ms.idata == 1 && !(ms.year >= 0)) replace_input(ms, ms.year, ms.yeard, YEAR);
    if (!(ms.p <= 1100)) replace_input(ms, ms.p, ms.p0, P);
    if (ms.iaer == 0) aerosol_limits(ms);
    if (ms.beta > 1.1) replace_input(ms, ms.beta, 1.1, record_input::BETA); // NaN never here
    // A ground albedo typed with the record gets the start-up albedo rules too: above 1 the
    // ground-sky reflection of the model would divide by zero or change sign.
    ground_albedo_limits(ms);
}

// Per-record quantities of the model: extraterrestrial irradiance at the day's sun-earth
// distance [W/m2], zenith angle [rad] and its cosine, relative pressure.
void record_geometry(ModelState &ms) {
    ms.en0 = f32(static_cast<double>(ms.en0d) /
                 (static_cast<double>(ms.radius) * static_cast<double>(ms.radius)));
    ms.zr = f32(static_cast<double>(ms.z) * static_cast<double>(ms.degrad));
    ms.zcos = f32(std::cos(static_cast<double>(ms.zr)));
    ms.pp0 = f32(static_cast<double>(ms.p) / static_cast<double>(ms.p0));
}

} // namespace clearsky::detail

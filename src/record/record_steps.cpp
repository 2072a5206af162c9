// The per-record steps that every client runs in the same order: the temperature step, the
// record test, the silent defaults and the record's geometry.
#include "record/record_steps.h"

#include "dialogue/model_state.h"

#include <cmath>

// Air temperature used by the record and its absolute value [K]. Only a run that derives the
// water vapour types the temperature; every other run uses the default 15 degC.
void temperature_step() {
    if (ms.iwater != 1) ms.t = ms.td;
    ms.tabs = f32(static_cast<double>(ms.t) + 273.15);
}

// Plausibility test of the record just read: a negative turbidity, a temperature outside
// (-70, 70] degC or a precipitable water outside [0, 10] cm rejects it, with one message per
// condition that holds.
unsigned record_check() {
    ms.flag2 = (ms.beta < 0 || ms.t <= -70 || ms.t > 70 || ms.w < 0 || ms.w > 10) ? 1 : 0;
    if (ms.flag2 == 0) return 0;
    unsigned lines = 0;
    if (ms.beta < 0) lines |= 1u << 0;
    if (ms.iwater == 0 && ms.w < 0) lines |= 1u << 1;
    if (ms.rh <= 0 || ms.rh > 100) lines |= 1u << 2;
    if (ms.t <= -70 || ms.t > 70) lines |= 1u << 3;
    if (ms.w < 0 || ms.w > 10) lines |= 1u << 4;
    return lines;
}

const RejectionLine rejection_lines[kRejectionLines] = {
    {"beta<0\n", nullptr, nullptr, "beta %f below 0", &ModelState::beta},
    {"iwater==0 %f && w<0  %f\n", &ModelState::iwater, &ModelState::w, "w %f typed below 0",
     &ModelState::w},
    {"rh= %f\n", &ModelState::rh, nullptr, nullptr, nullptr},
    {"t= %f\n", &ModelState::t, nullptr, "t %f outside -70 to 70", &ModelState::t},
    {"w= %f\n", &ModelState::w, nullptr, "w %f outside 0 to 10", &ModelState::w},
};

// Out-of-range values of an accepted record are replaced without a word. Each bound is
// compared as the double it is written as, so a typed 0.6 (0.60000002 in single precision)
// lies above 0.6 and is replaced.
void per_record_defaults() {
    if (ms.uo < 0 || ms.uo > 0.6) ms.uo = ms.uod;
    if (ms.un < 0 || ms.un > 0.1) ms.un = ms.und;
    if (ms.idata == 1 && ms.year < 0) ms.year = ms.yeard;
    if (ms.p > 1100) ms.p = ms.p0;
    if (ms.iaer == 0) aerosol_limits();
    if (ms.beta > 1.1) ms.beta = 1.1;
    // A ground albedo typed with the record gets the start-up albedo rules too: above 1 the
    // ground-sky reflection of the model would divide by zero or change sign.
    ground_albedo_limits();
}

// Per-record quantities of the model: extraterrestrial irradiance at the day's sun-earth
// distance [W/m2], zenith angle [rad] and its cosine, relative pressure.
void record_geometry() {
    ms.en0 = f32(static_cast<double>(ms.en0d) /
                 (static_cast<double>(ms.radius) * static_cast<double>(ms.radius)));
    ms.zr = f32(static_cast<double>(ms.z) * static_cast<double>(ms.degrad));
    ms.zcos = f32(std::cos(static_cast<double>(ms.zr)));
    ms.pp0 = f32(static_cast<double>(ms.p) / static_cast<double>(ms.p0));
}

// The run: start-up dialogue, the record loop with its record test, silent defaults and
// zenith check, and the end of the run.
#include "derived/derived.h"
#include "dialogue/console.h"
#include "dialogue/model_state.h"
#include "dialogue/program.h"
#include "dialogue/record_steps.h"
#include "model/model.h"
#include "site/site.h"

#include <cmath>
#include <cstdlib>

// Air temperature used by the record and its absolute value [K]. Only a run that derives the
// water vapour types the temperature; every other run uses the default 15 degC.
void temperature_step() {
    if (ms.iwater != 1) ms.t = ms.td;
    ms.tabs = f32(static_cast<double>(ms.t) + 273.15);
}

// Plausibility test of the record just read: a negative turbidity, a temperature outside
// (-70, 70] degC or a precipitable water outside [0, 10] cm rejects it, with one message per
// condition that holds. A value that is not a number lies outside every range: each range is
// tested as the condition for a value to pass, which a NaN never meets.
unsigned record_check() {
    const bool beta_in = ms.beta >= 0;
    const bool t_in = ms.t > -70 && ms.t <= 70;
    const bool w_in = ms.w >= 0 && ms.w <= 10;
    ms.flag2 = (beta_in && t_in && w_in) ? 0 : 1;
    if (ms.flag2 == 0) return 0;
    unsigned lines = 0;
    if (ms.beta < 0) lines |= 1u << 0;
    if (std::isnan(ms.beta)) lines |= 1u << 1;
    if (ms.iwater == 0 && ms.w < 0) lines |= 1u << 2;
    if (!(ms.rh > 0 && ms.rh <= 100)) lines |= 1u << 3;
    if (!t_in) lines |= 1u << 4;
    if (!w_in) lines |= 1u << 5;
    return lines;
}

const RejectionLine rejection_lines[kRejectionLines] = {
    {"beta<0\n", nullptr, nullptr, "beta %f below 0", &ModelState::beta},
    {"beta= %f\n", &ModelState::beta, nullptr, "beta %f is not a number", &ModelState::beta},
    {"iwater==0 %f && w<0  %f\n", &ModelState::iwater, &ModelState::w, "w %f typed below 0",
     &ModelState::w},
    {"rh= %f\n", &ModelState::rh, nullptr, nullptr, nullptr},
    {"t= %f\n", &ModelState::t, nullptr, "t %f outside -70 to 70", &ModelState::t},
    {"w= %f\n", &ModelState::w, nullptr, "w %f outside 0 to 10", &ModelState::w},
};

void record_test() {
    const unsigned lines = record_check();
    char text[256];
    for (int i = 0; i < kRejectionLines; ++i) {
        if ((lines & (1u << i)) == 0) continue;
        const RejectionLine &l = rejection_lines[i];
        render(text, l.message, l.first ? ms.*l.first : 0, l.second ? ms.*l.second : 0);
        put_text(text);
    }
}

// Out-of-range values of an accepted record are replaced without a word. Each bound is
// compared as the double it is written as, so a typed 0.6 (0.60000002 in single precision)
// lies above 0.6 and is replaced. Each range is tested as the condition for a value to stay,
// so a value that is not a number is replaced too, by the field's default.
void per_record_defaults() {
    if (!(ms.uo >= 0 && ms.uo <= 0.6)) ms.uo = ms.uod;
    if (!(ms.un >= 0 && ms.un <= 0.1)) ms.un = ms.und;
    if (ms.idata == 1 && !(ms.year >= 0)) ms.year = ms.yeard;
    if (!(ms.p <= 1100)) ms.p = ms.p0;
    if (ms.iaer == 0) aerosol_limits();
    if (ms.beta > 1.1) ms.beta = 1.1; // a beta that is not a number never gets here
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

int clearsky_main() {
    // The site stands for the whole run when the configuration does not ask for it.
    ms.altit = 0;
    ms.latit = 45;
    ms.longit = 0;
    read_parms();
    chek1();
    calc_press();
    ms.flag = ask_yes_no("Continuar?(y/n): ");

    while (ms.flag == 1) {
        do {
            con_reads = 0;
            con_unread = 0;
            read2();
            temperature_step();
            calc_precip_water();
            record_test();
        } while (ms.flag2 == 1 && con_reads > 0);
        // A rejected record none of whose answers could be read (end of the input, or text
        // that is not a number) would be rejected again for ever: end the run instead.
        if (ms.flag2 == 1) break;

        per_record_defaults();
        eval_press();
        conv2univ_time();

        // Written as the condition for the model to run, which a NaN never meets.
        if (!(ms.z >= 0 && ms.z <= 90)) {
            put_text("Error En z\n");
        } else {
            char line[128];
            render(line, "\nz:                                     %f\n", ms.z);
            put_text(line);
            record_geometry();
            tarsilv2();
            writefile();
        }
        ms.flag = ask_yes_no("Continue?(y/n): ");
    }
    ms.flag = 0;

#ifdef _WIN32
    // Keeps the console window open on the results until a key is pressed.
    std::fflush(con_out);
    std::system("PAUSE");
#endif
    std::fflush(con_out);
    return 0;
}

// The run: start-up dialogue, the record loop, and the end of the run. Each record runs the
// steps of record/pipeline.h; the loop asks a rejected record again and reports the rest.
#include "dialogue/console.h"
#include "dialogue/model_state.h"
#include "dialogue/program.h"
#include "record/format.h"
#include "record/pipeline.h"
#include "record/record_steps.h"
#include "record/results.h"
#include "site/site.h"

#include <cstdlib>

// The rejection messages of the record test's `lines`.
static void print_rejection(unsigned lines) {
    char text[256];
    for (int i = 0; i < kRejectionLines; ++i) {
        if ((lines & (1u << i)) == 0) continue;
        const RejectionLine &l = rejection_lines[i];
        render(text, l.message, l.first ? ms.*l.first : 0, l.second ? ms.*l.second : 0);
        put_text(text);
    }
}

void record_test() {
    print_rejection(record_check());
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
            read2();
            print_rejection(record_accept());
        } while (ms.flag2 == 1 && con_reads > 0);
        // A rejected record none of whose answers could be read (end of the input, or text
        // that is not a number) would be rejected again for ever: end the run instead.
        if (ms.flag2 == 1) break;

        // Defaults, pressure, time and sun, zenith check, geometry and model; a zenith angle
        // outside 0 to 90 deg is not modelled.
        if (record_evaluate() != RecordOutcome::ok) {
            put_text("Error En z\n");
        } else {
            char line[128];
            render(line, zenith_line, ms.z);
            put_text(line);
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

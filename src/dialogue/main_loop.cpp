// The run: start-up dialogue, the record loop, and the end of the run. Each record runs the
// steps of pipeline/pipeline.h; the loop asks a rejected record again and reports the rest.
#include "dialogue/console.h"
#include "dialogue/program.h"
#include "pipeline/pipeline.h"
#include "record/format.h"
#include "record/model_state.h"
#include "record/record_steps.h"
#include "record/results.h"
#include "record/run_limits.h"
#include "site/site.h"

namespace clearsky::detail {

// The rejection messages of the record in `ms`, once the record test has set flag2.
static void print_rejection(const ModelState &ms) {
    char text[256];
    for (const RejectionLine &l : rejection_lines) {
        if (!printed(l, ms)) continue;
        render(text, l.message, l.first ? ms.*l.first : 0, l.second ? ms.*l.second : 0);
        put_text(text);
    }
}

void record_test(ModelState &ms) {
    record_check(ms);
    print_rejection(ms);
}

int clearsky_main(ModelState &ms) {
    // The site stands for the whole run when the configuration does not ask for it.
    ms.altit = 0;
    ms.latit = 45;
    ms.longit = 0;
    ask_run_config(ms);
    run_config_limits(ms);
    startup_pressure(ms);
    ms.flag = ask_yes_no("Continuar?(y/n): ");

    while (ms.flag == 1) {
        do {
            con_reads = 0;
            con_unread = 0;
            ask_record(ms);
            record_accept(ms);
            print_rejection(ms);
        } while (ms.flag2 == 1 && con_reads > 0);
        // A rejected record none of whose answers could be read (end of the input, or text
        // that is not a number) would be rejected again for ever: end the run instead.
        if (ms.flag2 == 1) break;

        // Defaults, pressure, time and sun, zenith check, geometry and model; a zenith angle
        // outside 0 to 90 deg is not modelled.
        if (record_evaluate(ms) != RecordOutcome::ok) {
            put_text("Error En z\n");
        } else {
            char line[128];
            render(line, zenith_line, ms.z);
            put_text(line);
            write_report(ms);
        }
        ms.flag = ask_yes_no("Continue?(y/n): ");
    }
    ms.flag = 0;

    std::fflush(con_out);
    return 0;
}

int clearsky_main() {
    ModelState ms;
    return clearsky_main(ms);
}

} // namespace clearsky::detail

// What a fuzz or test harness needs to run the program many times in one process. The program
// itself never resets anything: one process is one run.
#pragma once

#include "dialogue/console.h"
#include "dialogue/model_state.h"

// Puts the record back to its start values, as a fresh process has it, before the next run.
inline void reset_for_next_run() {
    ms = ModelState{};
    con_reads = 0;
}

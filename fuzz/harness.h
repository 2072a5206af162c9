// What a fuzz or test harness needs to run the program many times in one process. The program
// itself never resets anything: one process is one run.
#pragma once

#include "dialogue/console.h"

using namespace clearsky::detail;

// Puts the console's counters back as a fresh process has them, before the next run. Each run
// brings a record of its own.
inline void reset_for_next_run() {
    con_reads = 0;
}

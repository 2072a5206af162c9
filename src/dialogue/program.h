// The whole run of the console program, callable from `main` and from test harnesses.
#pragma once

#include "record/model_state.h"

namespace clearsky::detail {

// One run: the start-up dialogue, the record loop and the end, on a record of its own that
// starts from the start values. Returns the exit status (0).
int clearsky_main();

// The same run on the record `ms` as the caller has it.
int clearsky_main(ModelState &ms);

// The command line: -1 for a run (no arguments); otherwise the exit status, after the usage
// (--help, -h) or the version (--version) on standard output, or a message on standard error
// and 2 for any other argument. `output_closed`: standard output was closed at the start.
int console_options(int argc, char **argv, bool output_closed);

// Directory in which the results file is written; the working directory unless set.
void set_results_dir(const char *dir);

void ask_run_config(ModelState &ms); // asks the run configuration
void ask_record(ModelState &ms);     // asks the values of one record
void write_report(
    ModelState &ms); // prints one record's results and appends them to the results file

// The record test at the console: sets flag2 and prints the rejection messages of the record.
void record_test(ModelState &ms);

} // namespace clearsky::detail

// The whole run of the console program, callable from `main` and from test harnesses.
#pragma once

// One run: the start-up dialogue, the record loop and the end. Returns the exit status (0).
int clearsky_main();

// Directory in which the results file is written; the working directory unless set.
void set_results_dir(const char *dir);

// The record test at the console: sets flag2 and prints the rejection messages of the record.
void record_test();

// The command line of the table program.
#pragma once

#include "batch/plan.h"

#include <string>

namespace clearsky::detail {

struct Options {
    std::string input;  // input file; standard input when empty or "-"
    std::string output; // output file; standard output when empty
    unsigned jobs = 0;  // worker threads; 0 for the default
    Settings settings;
};

// Reads the command line into `options`. Returns -1 to go on with the run, or the exit
// status to end with at once: 0 after --help or --version, 2 after a usage error (reported
// on standard error).
int parse_options(int argc, char **argv, Options &options);

} // namespace clearsky::detail

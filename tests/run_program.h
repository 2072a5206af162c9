// Runs a built program as a user does: an answers text on standard input, in a fresh
// temporary working directory, capturing the transcript, the error output, the exit status
// and the results file.
#pragma once

#include "console_texts.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramRun {
    std::string out;     // standard output, byte for byte
    std::string err;     // standard error
    int status = -1;     // exit status, or -1 when the program did not exit normally
    std::string dir;     // the working directory it ran in (kept until the object dies)
    std::string results; // contents of the results file after the run
    bool results_exists = false;

    ProgramRun() = default;
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;
    ProgramRun(ProgramRun &&) noexcept;
    ~ProgramRun();
};

// A fresh empty directory under the system's temporary directory, removed by the caller.
std::string make_temp_dir();
void remove_tree(const std::string &dir);
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
// The lines of `text` without their line ends; a last line without one ends in "<no line end>".
std::vector<std::string> lines_of(const std::string &text);

// Runs `program` with `args` and `input` on standard input in the directory `dir` (a fresh
// temporary one when empty), and kills it after `timeout_s` seconds. A `max_file_bytes` of 0
// or more limits the size of every file the program writes (RLIMIT_FSIZE), as a full disk would.
ProgramRun run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &input, const std::string &dir = "", int timeout_s = 30,
                       long long max_file_bytes = -1);

// Waits for the program started as process `pid` in the directory `dir`, whose standard output
// and error go to the files "out" and "err" of the directory `io`, and collects what it left
// (removing `io`). A program killed by a signal has status -1.
ProgramRun finish_program(pid_t pid, const std::string &dir, const std::string &io);

// The console program with an answers text.
ProgramRun run_clearsky(const std::string &input, const std::string &dir = "");

// How many times `part` stands in `s` (overlapping places counted).
int count(const std::string &s, const std::string &part);

// The rows of a table evaluated on one or more threads and written in input order.
#pragma once

#include "batch/csv_input.h"
#include "batch/plan.h"
#include "batch/progress.h"

#include <cstddef>
#include <cstdint>

// Where the table goes.
struct Output {
    int fd = 1;
    bool write_behind = false; // a file of the run's own: its writing to the disk starts early
    std::uint64_t written = 0; // bytes of the file written so far (the header line included)
    std::uint64_t started = 0; // bytes of the file whose writing to the disk has been started
    int flush_error = 0;       // the error number of a flush to the disk during the run, or 0
    // A descriptor of the file that the table replaces, or -1: its pages are dropped from the
    // system's cache beside the run, which the rename would otherwise do at its end.
    int replaced = -1;
};

namespace clearsky::detail {

struct RunCount {
    std::size_t rows = 0;
    std::size_t invalid = 0;
    ReplacedCount replaced;
};

// Reads the remaining rows of `in`, evaluates them on `jobs` threads (each with its own
// record) and writes their lines to `out` and their messages to standard error, both in
// input order, so that the output does not depend on the number of threads. A failed write
// ends the process with status 2. A worker that runs out of memory stops and leaves its rows
// to the others (or to the calling thread); memory running out anywhere else ends the process
// with a message and status 2.
RunCount run_rows(CsvInput &in, const Plan &plan, Output &out, unsigned jobs, Progress &progress);

// Ends the process with status 2 after the message "clearsky-batch: `text`", without a
// temporary output file; callable from any thread.
[[noreturn]] void fail(const char *text);
[[noreturn]] void fail_out_of_memory();

// Writes all of `n` bytes to `fd`; on failure reports it and ends the process with status 2.
// Messages (`fd` 2) that cannot be written are dropped instead.
void write_all(int fd, const char *data, std::size_t n);

} // namespace clearsky::detail

// The clear-sky calculator over a table: CSV in, CSV out, every row evaluated as the console
// program evaluates one record.
#include "batch/csv_input.h"
#include "batch/evaluate.h"
#include "batch/options.h"
#include "batch/output_file.h"
#include "batch/pipeline.h"
#include "batch/plan.h"
#include "batch/progress.h"
#include "platform/cores.h"
#include "platform/error_text.h"
#include "platform/std_descriptors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace clearsky::detail;

namespace {

// Rows of a chunk, the unit of work of a thread (see docs/performance.md for the measurements
// that chose it and the default number of threads).
constexpr std::size_t kRowsPerChunk = 2048;

int usage_error(const std::string &text) {
    std::fprintf(stderr, "clearsky-batch: %s\n", text.c_str());
    return 2;
}

// One line on standard error: the rows in which a rule replaced an input by a default or a
// limit, and how many for each input.
void report_replaced(const ReplacedCount &count, bool column) {
    std::string text = "clearsky-batch: note: values out of range replaced by a default or a "
                       "limit in " +
                       std::to_string(count.rows) + (count.rows == 1 ? " row (" : " rows (");
    bool first = true;
    for (unsigned k = 0; k < replaced_input::COUNT; ++k) {
        if (count.by_input[k] == 0) continue;
        if (!first) text += ", ";
        first = false;
        text += replaced_input_names[k];
        text += ' ';
        text += std::to_string(count.by_input[k]);
    }
    text += column ? ")\n" : "); --replaced names them in each row\n";
    write_all(2, text.data(), text.size());
}
int run(int argc, char **argv);

} // namespace

int main(int argc, char **argv) {
    // Failed writes are told by their error (EPIPE, EFBIG) rather than by a signal that ends
    // the run without a word: a standard error that nobody reads must not stop the table, and
    // a file size limit gets the message of a full disk.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#ifdef __GLIBC__
    // Each thread would otherwise reserve a malloc arena of its own, 64 MiB of address space
    // apiece, which a memory limit (ulimit -v) runs out of before the data does. The threads
    // allocate once per chunk, so that two arenas serve them without waiting.
    mallopt(M_ARENA_MAX, 2); // NOLINT(concurrency-mt-unsafe): before any thread starts
#endif
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        fail_out_of_memory();
    }
}

namespace {

int run(int argc, char **argv) {
    // The input, the output file and the messages must not take the numbers of closed
    // standard descriptors.
    const unsigned closed = open_standard_descriptors();
    Options options;
    const int early = parse_options(argc, argv, options);
    if (early >= 0) {
        // --help and --version write to standard output; text that did not arrive is a failure.
        const int err = std::fflush(stdout) != 0 || std::ferror(stdout) ? errno
                        : early == 0 && (closed & 2u)                   ? EBADF
                                                                        : 0;
        if (err != 0)
            return usage_error(std::string("cannot write the output: ") + error_text(err));
        return early;
    }

    const bool from_stdin = options.input.empty() || options.input == "-";
    const std::string input_name = from_stdin ? "standard input" : options.input;
    const int in_fd = from_stdin ? 0 : open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_fd < 0) return usage_error("cannot open " + input_name + ": " + error_text(errno));
    struct stat in_stat {};
    const bool regular = fstat(in_fd, &in_stat) == 0 && S_ISREG(in_stat.st_mode);

    CsvInput in(in_fd, kRowsPerChunk);
    std::vector<std::string> header;
    if (!in.read_header(header)) {
        if (in.read_error() != 0)
            return usage_error("cannot read " + input_name + ": " + error_text(in.read_error()));
        if (in.header_fault() != RowFault::none)
            return usage_error("the header row of " + input_name +
                               " cannot be read: " + fault_reason(in.header_fault()));
        return usage_error(input_name + " has no header row");
    }

    Plan plan;
    std::string error;
    if (!make_plan(header, options.settings, plan, error)) return usage_error(error);

    int out_fd = 1;
    OutputFile out_file;
    // "-" is standard output, as it is standard input for the input.
    if (options.output == "-") options.output.clear();
    // A descriptor link to a standard descriptor that was closed leads to the null device.
    const int linked = options.output.empty() ? -1 : descriptor_link(options.output);
    if (linked >= 0 && linked <= 2 && (closed & (1u << linked)))
        return usage_error("cannot open " + options.output + ": " + error_text(EBADF));
    if (options.output.empty() && (closed & 2u))
        return usage_error(std::string("cannot write the output: ") + error_text(EBADF));
    if (!options.output.empty()) {
        struct stat out_stat {};
        if (regular && stat(options.output.c_str(), &out_stat) == 0 &&
            out_stat.st_dev == in_stat.st_dev && out_stat.st_ino == in_stat.st_ino)
            return usage_error("the output file " + options.output + " is the input file");
        out_fd = out_file.open(options.output);
        if (out_fd < 0)
            return usage_error("cannot open " + options.output + ": " + error_text(errno));
    }
    for (const std::string &note : plan.notes)
        std::fprintf(stderr, "clearsky-batch: note: %s\n", note.c_str());

    // By default a worker per core but two: the reading and the writing thread take the rest.
    const unsigned cores = usable_cores();
    const unsigned jobs = options.jobs > 0 ? options.jobs : cores >= 4 ? cores - 2 : cores;
    // Shown only where someone watches it and it can tell the time left: not into a pipe,
    // not over output on the same terminal, not for an input of unknown length.
    const bool show = regular && isatty(2) && !isatty(out_fd);
    Progress progress(show, regular ? static_cast<std::uint64_t>(in_stat.st_size) : 0);

    const std::string head = header_line(header, plan);
    write_all(out_fd, head.data(), head.size());
    Output out;
    out.fd = out_fd;
    out.write_behind = out_file.temporary();
    out.written = head.size();
    out.replaced = out_file.replaced();
    const RunCount count = run_rows(in, plan, out, jobs, progress);
    if (in.read_error() != 0) {
        OutputFile::discard();
        return usage_error("cannot read " + input_name + ": " + error_text(in.read_error()));
    }
    if (out.flush_error != 0) {
        OutputFile::discard();
        return usage_error("cannot write " + options.output + ": " + error_text(out.flush_error));
    }
    if (out_fd != 1) {
        const int err = out_file.commit();
        if (err != 0) return usage_error("cannot write " + options.output + ": " + error_text(err));
    }
    if (count.replaced.rows > 0) report_replaced(count.replaced, plan.replaced_column);
    return count.invalid > 0 ? 1 : 0;
}

} // namespace

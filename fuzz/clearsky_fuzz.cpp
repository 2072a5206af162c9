// libFuzzer target: each input is the whole standard input of a run of the program.
//
// The run reads its answers from the input bytes, writes its transcript to a sink that only
// counts and hashes it, and keeps its results file in a scratch directory that is emptied
// after each run. Besides the sanitizers' checks:
//
// - the run must end, and end within a number of reads and writes bounded by the input's
//   length: every pass of the record loop consumes at least one byte (the "y" that
//   continues, or a number read for a record asked again) and writes a few dozen texts at
//   most, so a run that goes on for longer is looping without input;
// - the same input is run three times, with the answers buffered as the program buffers
//   them, in a buffer of a few bytes, and unbuffered. Numbers that lie whole in the buffer
//   are read straight from it, the others by the C library, so the three runs take different
//   paths through the reading of answers; their transcripts and their final records must be
//   the same;
// - every report shown on the console is in the results file as one whole block.
#include "dialogue/console.h"
#include "dialogue/program.h"
#include "harness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace clearsky::detail;

namespace {

struct Input {
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

long reads = 0;           // calls of the answers stream's read function in this run
long writes = 0;          // texts written to the transcript in this run
long limit = 0;           // most calls of either kind that this input may take
std::uint64_t digest = 0; // FNV-1a hash of the transcript of this run
long reports = 0;         // reports in the transcript of this run

// Last label of a report: the ten result lines are written as one text.
const char last_label[] = "Global Horizontal PAR:";

void over_limit() {
    std::fprintf(stderr, "run did not end within %ld reads and writes\n", limit);
    __builtin_trap();
}

// The harness's own streams are not part of the program: no coverage feedback from them.
#define NOT_COVERED __attribute__((no_sanitize("coverage")))

NOT_COVERED ssize_t read_input(void *cookie, char *buf, std::size_t n) {
    if (++reads > limit) over_limit();
    Input &in = *static_cast<Input *>(cookie);
    const std::size_t k = n < in.size - in.pos ? n : in.size - in.pos;
    std::memcpy(buf, in.data + in.pos, k);
    in.pos += k;
    return static_cast<ssize_t>(k);
}

NOT_COVERED ssize_t count_output(void *, const char *text, std::size_t n) {
    if (++writes > limit) over_limit();
    for (std::size_t i = 0; i < n; ++i)
        digest = (digest ^ static_cast<unsigned char>(text[i])) * 0x100000001b3u;
    if (memmem(text, n, last_label, sizeof last_label - 1) != nullptr) ++reports;
    return static_cast<ssize_t>(n);
}

std::string results_file;
char answers_buffer[1 << 16]; // the size the program itself gives its answers stream

// Number of blocks in the results file, or -1 when it holds anything but whole blocks: each
// block begins with the ten result lines and ends in the row of asterisks.
NOT_COVERED long whole_blocks_in_results_file() {
    FILE *f = std::fopen(results_file.c_str(), "rb");
    if (f == nullptr) return 0;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    std::fclose(f);
    const std::string first = "Aerosol Optical Depth At 550 nm:";
    const std::string end = "\n" + std::string(57, '*') + "\n";
    long blocks = 0;
    for (std::size_t at = 0; at < text.size(); ++blocks) {
        const std::size_t stop = text.find(end, at);
        if (text.compare(at, first.size(), first) != 0 || stop == std::string::npos) return -1;
        at = stop + end.size();
    }
    return blocks;
}

struct Outcome {
    std::uint64_t transcript;
    ModelState record;
};

// One whole run on the input, with the answers stream buffered in `buffer_size` bytes (0 for
// none).
Outcome run(const std::uint8_t *data, std::size_t size, std::size_t buffer_size) {
    reset_for_next_run();
    Input input{data, size, 0};
    reads = writes = reports = 0;
    digest = 0xcbf29ce484222325u;
    limit = 64 * static_cast<long>(size + 1) + 256;

    cookie_io_functions_t in_io{};
    in_io.read = read_input;
    FILE *in = fopencookie(&input, "r", in_io);
    cookie_io_functions_t out_io{};
    out_io.write = count_output;
    FILE *out = fopencookie(nullptr, "w", out_io);
    if (in == nullptr || out == nullptr) std::abort();
    if (buffer_size == 0)
        std::setvbuf(in, nullptr, _IONBF, 0);
    else
        std::setvbuf(in, answers_buffer, _IOFBF, buffer_size);
    // Unbuffered, so that each text written is one call.
    std::setvbuf(out, nullptr, _IONBF, 0);
    con_in = in;
    con_out = out;
    con_err = nullptr; // the answers' messages would only slow the search down

    ModelState ms;
    if (clearsky_main(ms) != 0) __builtin_trap();

    std::fclose(in);
    std::fclose(out);
    con_in = stdin;
    con_out = stdout;
    con_err = stderr;
    if (whole_blocks_in_results_file() != reports) {
        std::fprintf(stderr, "%ld reports, but not as many whole blocks in the results file\n",
                     reports);
        __builtin_trap();
    }
    unlink(results_file.c_str());
    return Outcome{digest, ms};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/clearsky-fuzz-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        std::perror("scratch directory");
        std::abort();
    }
    set_results_dir(pattern.c_str());
    results_file = pattern + "/Parametros De Salida.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const Outcome as_program = run(data, size, sizeof answers_buffer);
    const std::size_t other_buffers[] = {7, 0};
    for (std::size_t buffer_size : other_buffers) {
        const Outcome other = run(data, size, buffer_size);
        if (other.transcript != as_program.transcript ||
            std::memcmp(&other.record, &as_program.record, sizeof(ModelState)) != 0) {
            std::fprintf(stderr, "the run with an answers buffer of %zu bytes differs\n",
                         buffer_size);
            __builtin_trap();
        }
    }
    return 0;
}

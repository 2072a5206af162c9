// The console calculator of clear-sky solar radiation. A run takes no command-line arguments:
// every value is asked at the console; --help and --version say what it is.
#include "dialogue/console.h"
#include "dialogue/program.h"
#include "platform/std_descriptors.h"

#include <cerrno>
#include <csignal>

using namespace clearsky::detail;

int main(int argc, char **argv) {
    const unsigned closed = open_standard_descriptors();
    const int early = console_options(argc, argv, (closed & 2u) != 0);
    if (early >= 0) return early;
    // A results file that has reached the file size limit is a write error like a full disk
    // (reported, and the run goes on), not a reason to end the run.
    std::signal(SIGXFSZ, SIG_IGN);
    console_open_std();
    if (closed & 2u) console_output_lost(EBADF);
    const int status = clearsky_main();
    // A transcript that could not be written is a failure, though every report reached the
    // results file.
    return console_output_failed() ? 1 : status;
}

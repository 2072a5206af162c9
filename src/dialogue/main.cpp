// The console calculator of clear-sky solar radiation. It takes no command-line arguments:
// every value is asked at the console.
#include "dialogue/console.h"
#include "dialogue/program.h"

#include <csignal>

int main() {
    // A results file that has reached the file size limit is a write error like a full disk
    // (reported, and the run goes on), not a reason to end the run.
    std::signal(SIGXFSZ, SIG_IGN);
    console_open_std();
    return clearsky_main();
}

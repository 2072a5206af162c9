// The console program's command line: none for a run, which asks every value at the console;
// --help and --version for a user who tries them.
#include "dialogue/program.h"
#include "platform/error_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace clearsky::detail {

namespace {

// Settles the command line before the console streams are set up: console_options either lets the
// run start or gives main an exit status to return at once. The help and version texts go through
// show, which turns a failed write into status 1. Because main calls this ahead of
// console_open_std, output goes to stdout and stderr directly, not to con_out and con_err.
const char usage[] =
    "Usage: clearsky [< answers-file]\n"
    "Clear-sky solar radiation at the console: the aerosol optical depths, the direct normal,\n"
    "diffuse and global irradiance, the illuminance and the PAR of a two-band transmittance\n"
    "model of the cloudless atmosphere. Run without arguments, it asks the run configuration\n"
    "and then each record's values, one number per answer, typed or read from standard input;\n"
    "each record's results are shown and appended to \"Parametros De Salida.txt\" in the\n"
    "working directory.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "For a table of records (CSV) use clearsky-batch. See clearsky(1).\n";

// Writes `text` to standard output; 0, or 1 with a message when it does not all arrive.
int show(const std::string &text, bool output_closed) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    // Buffered text may fail only at the flush, so a successful fputs is not enough. The flag
    // comes last: a write error keeps its own errno, and output closed at the start counts as
    // EBADF even if the write went through.
    const int err = !written || std::fflush(stdout) != 0 || std::ferror(stdout) ? errno
                    : output_closed                                             ? EBADF
                                                                                : 0;
    if (err == 0) return 0;
    std::fprintf(stderr, "clearsky: cannot write the output: %s\n", error_text(err).c_str());
    return 1;
}

} // namespace

int console_options(int argc, char **argv, bool output_closed) {
    // Covers an argc of 0 too, so argv[1] is read only when it exists.
    if (argc <= 1) return -1;
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) return show(usage, output_closed);
    if (argc == 2 && arg == "--version")
        return show(std::string("clearsky ") + CLEARSKY_VERSION + "\n", output_closed);
    const bool known = arg == "--help" || arg == "-h" || arg == "--version";
    // A known option gets here only with argc above 2, so argv[2] exists: "--help x" complains
    // about 'x', while a lone "-" has size 1 and is an unexpected argument, not an unknown option.
    const std::string what = known ? "unexpected argument '" + std::string(argv[2]) + "'"
                             : arg.size() > 1 && arg[0] == '-'
                                 ? "unknown option '" + arg + "'"
                                 : "unexpected argument '" + arg + "'";
    std::fprintf(stderr,
                 "clearsky: %s\nclearsky takes no arguments: every value is asked at the "
                 "console. Try 'clearsky --help'.\n",
                 what.c_str());
    return 2;
}

} // namespace clearsky::detail

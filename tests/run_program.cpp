/*
 * Runs a program in a child process whose standard streams are files, then gathers what it printed
 * and left behind. run_program forks after preparing the working directory and a separate one for
 * the stream files, and finish_program waits, reads both and deletes the latter. The working
 * directory passes to the returned ProgramRun, whose destructor deletes it even when the caller
 * supplied it.
 */
#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

int count(const std::string &s, const std::string &part) {
    int n = 0;
    // Stepping by one character finds overlaps: "aa" stands twice in "aaa".
    for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1))
        ++n;
    return n;
}

std::string make_temp_dir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/clearsky-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-ended buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) return "";
    return buf.data();
}

static int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
    chmod(path, 0700);
    return std::remove(path);
}

void remove_tree(const std::string &dir) {
    // An empty name means nothing is owned, as after a move or when a test clears dir to keep its
    // directory.
    if (dir.empty()) return;
    chmod(dir.c_str(), 0700);
    // Contents go before their directory, which must be empty to be removed; links are not
    // followed, so the walk stays inside the tree.
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\nb" gives "a" and "b<no line end>"; an empty text gives no lines.
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    if (start != text.size()) lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

ProgramRun::ProgramRun(ProgramRun &&o) noexcept
    : out(std::move(o.out)), err(std::move(o.err)), status(o.status), dir(std::move(o.dir)),
      results(std::move(o.results)), results_exists(o.results_exists) {
    // A moved-from string may still hold text, and the source's destructor would then delete the
    // directory under the new owner.
    o.dir.clear();
}

ProgramRun::~ProgramRun() {
    remove_tree(dir);
}

ProgramRun run_program(const std::string &program, const std::vector<std::string> &args,
                       const std::string &input, const std::string &dir, int timeout_s,
                       long long max_file_bytes) {
    const std::string work = dir.empty() ? make_temp_dir() : dir;
    // The captured files live beside the working directory, not in it.
    const std::string io = make_temp_dir();
    write_file(io + "/in", input);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(127);
        int in = open((io + "/in").c_str(), O_RDONLY);
        int out = open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        if (max_file_bytes >= 0) {
            // The limit also covers the captured output and error files.
            const rlimit limit{static_cast<rlim_t>(max_file_bytes),
                               static_cast<rlim_t>(max_file_bytes)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        // The alarm outlives execv, so SIGALRM ends an overdue program and its status reads -1.
        alarm(static_cast<unsigned>(timeout_s));
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; _exit keeps the child from flushing buffers copied from the
        // test process.
        _exit(127);
    }
    return finish_program(pid, work, io);
}

ProgramRun finish_program(pid_t pid, const std::string &dir, const std::string &io) {
    ProgramRun r;
    r.dir = dir;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(io + "/out");
    r.err = read_file(io + "/err");
    remove_tree(io);
    const std::string results = dir + "/" + kResultsFile;
    struct stat st {};
    // stat follows links, so one leading nowhere counts as no results file.
    r.results_exists = stat(results.c_str(), &st) == 0;
    // Only a regular file is read back: the name may stand for a device or a directory.
    if (r.results_exists && S_ISREG(st.st_mode)) r.results = read_file(results);
    return r;
}

ProgramRun run_clearsky(const std::string &input, const std::string &dir) {
    return run_program(CLEARSKY_BIN, {}, input, dir);
}

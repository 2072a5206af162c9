// The report of one record: ten result lines on the console, and the same lines with a time
// stamp and a credit block appended to the results file.
#include "dialogue/console.h"
#include "dialogue/program.h"
#include "platform/error_text.h"
#include "record/format.h"
#include "record/model_state.h"
#include "record/results.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clearsky::detail {

// Credit texts of the block, fixed when the program is built.
#ifndef CLEARSKY_CREDIT_ORG
#define CLEARSKY_CREDIT_ORG "clearsky, clear-sky solar radiation calculator"
#endif
#ifndef CLEARSKY_CREDIT_WEB
#define CLEARSKY_CREDIT_WEB "(no web address)"
#endif
#ifndef CLEARSKY_CREDIT_MODIFIER
#define CLEARSKY_CREDIT_MODIFIER "the clearsky maintainers"
#endif
#ifndef CLEARSKY_CREDIT_MODIFIER_EMAIL
#define CLEARSKY_CREDIT_MODIFIER_EMAIL "(no e-mail address)"
#endif
#ifndef CLEARSKY_CREDIT_AUTHOR
#define CLEARSKY_CREDIT_AUTHOR "N. N."
#endif
#ifndef CLEARSKY_CREDIT_AUTHOR_EMAIL
#define CLEARSKY_CREDIT_AUTHOR_EMAIL "(no e-mail address)"
#endif

static const char results_name[] = "Parametros De Salida.txt";
static char results_path[4096] = "Parametros De Salida.txt";

void set_results_dir(const char *dir) {
    if (dir == nullptr || *dir == '\0') {
        std::snprintf(results_path, sizeof results_path, "%s", results_name);
    } else {
        std::snprintf(results_path, sizeof results_path, "%s/%s", dir, results_name);
    }
}

#define TABS8 "\t\t\t\t\t\t\t\t"

static const char credit_head[] = "\n\n\t-->>Calculated: ";
static const char credit_tail[] =
    "\n" CLEARSKY_CREDIT_ORG TABS8 "\n" CLEARSKY_CREDIT_WEB TABS8 "\n"
    "modified by:\n" CLEARSKY_CREDIT_MODIFIER TABS8 "\n" CLEARSKY_CREDIT_MODIFIER_EMAIL TABS8 "\n"
    "Form: RADODID8" TABS8 "\n"
    "by Dr. " CLEARSKY_CREDIT_AUTHOR TABS8 "\n" CLEARSKY_CREDIT_AUTHOR_EMAIL "\t\t\t\t\n"
    "\n"
    "*********************************************************\n";

namespace {

// Where this run's last block ended in the results file: while the file has that length it
// ends in the line end of that block, and its last byte need not be read.
off_t last_end = -1;

// Takes the exclusive lock of the results file, which every run holds while it appends one
// block and, when the block does not fit, takes it back. Another run holds it for the time of
// one write; a program that keeps it far longer is not waited for beyond about five seconds.
// Returns 0, EWOULDBLOCK after that wait, or the error of a file system without locks.
int lock_results(int fd) {
    useconds_t pause = 50;
    for (long waited = 0;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return errno;
        if (waited >= 5000000) return EWOULDBLOCK;
        usleep(pause);
        waited += static_cast<long>(pause);
        pause = pause < 50000 ? pause * 2 : 100000;
    }
}

// Whether the results file open in `fd`, `size` bytes long, ends in a line end. A block cut
// off by a run that was killed while it appended ends without one; the next block then starts
// on a line of its own, so that every whole block after it stays readable. The file is open
// for writing only (so that a FIFO is never opened for reading) and is read through a second
// descriptor; when that cannot be had, the file is taken to end in a line end.
bool ends_in_line_end(int fd, const char *path, off_t size) {
    if (size <= 0 || size == last_end) return true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    const int rfd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (rfd < 0) return true;
    struct stat rst {};
    char last = '\n';
    if (fstat(rfd, &rst) != 0 || rst.st_dev != st.st_dev || rst.st_ino != st.st_ino ||
        pread(rfd, &last, 1, size - 1) != 1)
        last = '\n';
    close(rfd);
    return last == '\n';
}

// Writes all of `block` to `fd`; returns 0 or the system's error number. A write cut short is
// continued, which tells why the rest does not fit (a full disk, a file size limit).
int write_block(int fd, const char *block, std::size_t n, std::size_t &done) {
    while (done < n) {
        const ssize_t written = write(fd, block + done, n - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return written < 0 ? errno : ENOSPC;
        }
    }
    return 0;
}

} // namespace

// Appends the block `text` (`n` bytes, with one free byte in front of it) to the results file
// open in `fd`, normally with one write, so that it is never interleaved with a block of
// another run. The block is appended under the file's lock; when it cannot be completed it is
// taken back, to the end the file had when this run took the lock, so the file keeps only
// whole blocks and nothing that another run wrote is cut. A FIFO takes the block in one piece
// or not at all: it is open without blocking, and one whose reader has gone gives a write
// error instead of ending the program. Returns 0 or the system's error number.
static int append_block(int fd, const char *path, char *text, std::size_t n) {
    // Without locks on this file system the block is still appended.
    if (lock_results(fd) == EWOULDBLOCK) return EWOULDBLOCK;
    // Where the block starts: the end of the file, now that no other run is appending. A FIFO
    // or a terminal has no end (and only they can raise SIGPIPE).
    const off_t start = lseek(fd, 0, SEEK_END);
    const bool seekable = start >= 0;
    if (seekable && !ends_in_line_end(fd, path, start)) {
        *--text = '\n';
        ++n;
    }

    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    const bool pipe_ignored = !seekable && sigaction(SIGPIPE, &ignore, &old) == 0;
    std::size_t done = 0;
    const int err = write_block(fd, text, n, done);
    if (pipe_ignored) sigaction(SIGPIPE, &old, nullptr);

    if (err == 0) {
        if (seekable) last_end = start + static_cast<off_t>(n);
    } else if (seekable && done > 0) {
        // Taken back only while the file still ends in this block's piece: a program that
        // writes without the lock may have appended after it.
        struct stat after {};
        if (fstat(fd, &after) == 0 && S_ISREG(after.st_mode) &&
            after.st_size == start + static_cast<off_t>(done) && ftruncate(fd, start) != 0) {
            // Nothing more can be done about the partial block.
        }
    }
    return err;
}

// The local-time text of `now` in the form of ctime ("Wed Jun 30 21:49:08 1993\n"). Records
// follow one another by the thousand within a second, so the text of the last second is kept
// and formed again only when the clock has moved on.
static const char *local_time_text(std::time_t now) {
    thread_local std::time_t last = 0;
    thread_local bool held = false;
    thread_local char text[64];
    if (!held || now != last) {
        if (ctime_r(&now, text) == nullptr)
            std::snprintf(text, sizeof text, "%s", "??? ??? ?? ??:??:?? ????\n");
        last = now;
        held = true;
    }
    return text;
}

void write_report(ModelState &ms) {
    const std::time_t now = std::time(nullptr);
    // Without O_NONBLOCK a FIFO without a reader would hold the program in open(). The file is
    // the program's own, in the working directory, under a name the user never gave: a
    // symbolic link there is not followed, so that a link left in a shared directory cannot
    // send the results into another file, or create one where it points.
    const int fd = open(results_path,
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    int err = fd < 0 ? errno : 0;

    // One byte in front of the block for the line end that a cut last line may need.
    char buffer[2049];
    char *const block = buffer + 1;
    std::size_t n = 0;
    for (const ResultField &r : result_fields)
        n += render(block + n, r.format, ms.*r.field);
    std::fwrite(block, 1, n, con_out);

    if (fd >= 0) {
        const char *time_text = local_time_text(now);
        std::memcpy(block + n, credit_head, sizeof credit_head - 1);
        n += sizeof credit_head - 1;
        const std::size_t tl = std::strlen(time_text);
        std::memcpy(block + n, time_text, tl);
        n += tl;
        std::memcpy(block + n, credit_tail, sizeof credit_tail - 1);
        n += sizeof credit_tail - 1;
        err = append_block(fd, results_path, block, n);
        if (close(fd) != 0 && err == 0) err = errno;
    }
    if (err != 0) {
        std::fflush(con_out);
        std::fprintf(stderr, "clearsky: cannot append the results to \"%s\": %s\n", results_path,
                     err == ELOOP ? "it is a symbolic link, which is not followed"
                                  : error_text(err).c_str());
    }
}

} // namespace clearsky::detail

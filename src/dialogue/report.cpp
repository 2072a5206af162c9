// The report of one record: ten result lines on the console, and the same lines with a time
// stamp and a credit block appended to the results file.
#include "dialogue/console.h"
#include "dialogue/model_state.h"
#include "dialogue/program.h"
#include "record/format.h"
#include "record/results.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Appends the whole block, normally with one write, so that it is never interleaved with a
// block of another run. A write cut short is continued, which tells why the rest does not fit
// (a full disk, a file size limit); a block that cannot be completed is taken back, so the file
// keeps only whole blocks. Returns 0 or the system's error number.
static int append_block(int fd, const char *block, std::size_t n) {
    std::size_t done = 0;
    int err = 0;
    while (done < n) {
        const ssize_t written = write(fd, block + done, n - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            err = written < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (err == 0) return 0;
    struct stat after {};
    if (done > 0 && fstat(fd, &after) == 0 && S_ISREG(after.st_mode) &&
        ftruncate(fd, after.st_size - static_cast<off_t>(done)) != 0) {
        // Nothing more can be done about the partial block.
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

void writefile() {
    const std::time_t now = std::time(nullptr);
    const int fd = open(results_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    int err = fd < 0 ? errno : 0;

    char block[2048];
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
        err = append_block(fd, block, n);
        if (close(fd) != 0 && err == 0) err = errno;
    }
    if (err != 0) {
        std::fflush(con_out);
        std::fprintf(stderr, "clearsky: cannot append the results to \"%s\": %s\n", results_path,
                     std::strerror(err));
    }
}

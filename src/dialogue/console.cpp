#include "dialogue/console.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <poll.h>
#include <unistd.h>

FILE *con_in = stdin;
FILE *con_out = stdout;
long con_reads = 0;

// Read function of the answers stream: fills its buffer from file descriptor 0. When no
// input is ready the program is about to wait for the operator, so the transcript is flushed
// first; input that is already there (a piped answers file) is read without a flush.
static ssize_t read_answers(void *, char *buf, size_t size) {
    pollfd pfd{};
    pfd.fd = 0;
    pfd.events = POLLIN;
    if (poll(&pfd, 1, 0) <= 0) std::fflush(con_out);
    for (;;) {
        ssize_t n = read(0, buf, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

void console_open_std() {
    cookie_io_functions_t io{};
    io.read = read_answers;
    if (FILE *in = fopencookie(nullptr, "r", io)) {
        std::setvbuf(in, nullptr, _IOFBF, 1 << 16);
        con_in = in;
    }
    con_out = stdout;
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

void put_text(const char *text) {
    std::fputs(text, con_out);
}

void ask(const char *text, float &field) {
    std::fputs(text, con_out);
    if (std::fscanf(con_in, "%f", &field) == 1) ++con_reads;
}

int ask_yes_no(const char *question) {
    std::fputs(question, con_out);
    int c;
    do {
        c = std::getc(con_in);
    } while (c != EOF && c != '\n');
    if (c == EOF) return 0;
    c = std::getc(con_in);
    return (c == 'y' || c == 'Y') ? 1 : 0;
}

std::size_t format_f(char *dst, float v) {
    // Exact fixed-point rendering with six decimals: the digits of "%f" at a fraction of its
    // cost, including "-0.000000", "inf", "-inf", "nan" and "-nan".
    const std::to_chars_result r =
        std::to_chars(dst, dst + 63, static_cast<double>(v), std::chars_format::fixed, 6);
    *r.ptr = '\0';
    return static_cast<std::size_t>(r.ptr - dst);
}

std::size_t render(char *dst, const char *fmt, float a, float b) {
    std::size_t n = 0;
    int used = 0;
    for (const char *s = fmt; *s != '\0'; ++s) {
        if (s[0] == '%' && s[1] == 'f' && used < 2) {
            n += format_f(dst + n, used == 0 ? a : b);
            ++used;
            ++s;
        } else {
            dst[n++] = *s;
        }
    }
    dst[n] = '\0';
    return n;
}

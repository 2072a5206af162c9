#include "dialogue/console.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

// Buffers of the two console streams. The C library ignores a size given without a buffer
// and takes one of its own of 4 or 8 KiB, so the buffers are supplied.
static char answers_buffer[1 << 16];
static char transcript_buffer[1 << 16];

void console_open_std() {
    cookie_io_functions_t io{};
    io.read = read_answers;
    if (FILE *in = fopencookie(nullptr, "r", io)) {
        std::setvbuf(in, answers_buffer, _IOFBF, sizeof answers_buffer);
        con_in = in;
    }
    con_out = stdout;
    std::setvbuf(stdout, transcript_buffer, _IOFBF, sizeof transcript_buffer);
}

void put_text(const char *text) {
    std::fputs(text, con_out);
}

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Powers of ten that single precision holds exactly (5^10 < 2^24).
const float exact_tens[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The common answer, a plain decimal number ([sign] digits [. digits], or [sign] . digits)
// that lies wholly in the stream's buffer and is followed there by white space, read
// straight from the buffer. For such text "%f" takes exactly the number and leaves the white
// space, and its value is strtof's. Returns false, having consumed nothing, for anything
// else (exponents, hexadecimal, inf and nan, text that is not a number, a number that may go
// on past the buffered input), which is left to the C library.
bool read_plain_number(FILE *in, float &field) {
#if defined(__GLIBC__)
    const char *p = in->_IO_read_ptr;
    const char *const end = in->_IO_read_end;
    while (p < end && is_space(*p))
        ++p;
    const char *const start = p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    std::uint64_t digits = 0; // the digits without the point, while they fit
    int count = 0;            // digits taken into `digits`, leading zeros not counted
    int decimals = 0;         // digits after the point
    bool any = false;
    for (bool point = false; p < end; ++p) {
        if (is_digit(*p)) {
            any = true;
            if (count < 19) {
                digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
                if (digits != 0) ++count;
            } else {
                count = 20; // too many digits for the short way
            }
            if (point) ++decimals;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any || p == end || !is_space(*p)) return false;

    if (count <= 19 && digits <= (1u << 24) && decimals <= 10) {
        // Both operands exact in single precision: one correctly rounded division gives
        // the correctly rounded value of the decimal text, as strtof does.
        const float v = static_cast<float>(digits) / exact_tens[decimals];
        field = negative ? -v : v;
    } else {
        char text[64];
        const std::size_t n = static_cast<std::size_t>(p - start);
        if (n >= sizeof text) return false;
        std::memcpy(text, start, n);
        text[n] = '\0';
        field = std::strtof(text, nullptr);
    }
    in->_IO_read_ptr = const_cast<char *>(p);
    return true;
#else
    (void)in;
    (void)field;
    return false;
#endif
}

} // namespace

int read_number(FILE *in, float &field) {
    if (read_plain_number(in, field)) return 1;
    return std::fscanf(in, "%f", &field);
}

void ask(const char *text, float &field) {
    std::fputs(text, con_out);
    if (read_number(con_in, field) == 1) ++con_reads;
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

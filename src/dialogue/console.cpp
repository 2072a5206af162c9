#include "dialogue/console.h"

#include "platform/error_text.h"
#include "record/model_state.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

namespace clearsky::detail {

FILE *con_in = stdin;
FILE *con_out = stdout;
FILE *con_err = stderr;
long con_reads = 0;
long con_unread = 0;

// The micro sign of the prompts is the byte 0xB5; a terminal whose character set is UTF-8 is
// sent its two-byte form instead.
static bool micro_as_utf8 = false;

// Set once standard output has failed; the rest of the transcript is dropped.
static bool output_failed = false;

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

// Write function of the transcript stream: hands its buffer to file descriptor 1 in full. The
// first write that fails (a full disk, a file size limit, a device that takes nothing) is told
// once on standard error; from then on the transcript is dropped, so that what did arrive is
// not followed by a piece from later on, and the run goes on for the results file.
static ssize_t write_transcript(void *, const char *buf, size_t size) {
    for (size_t done = 0; done < size && !output_failed;) {
        const ssize_t n = write(1, buf + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Descriptor 1 was left non-blocking by whoever shares it: wait until it takes more.
            pollfd pfd{};
            pfd.fd = 1;
            pfd.events = POLLOUT;
            poll(&pfd, 1, -1);
        } else {
            console_output_lost(n < 0 ? errno : EIO);
        }
    }
    return static_cast<ssize_t>(size);
}

void console_output_lost(int err) {
    if (output_failed) return;
    output_failed = true;
    std::fprintf(stderr, "clearsky: cannot write the console output: %s\n",
                 error_text(err).c_str());
}

bool console_output_failed() {
    return output_failed;
}

// Whether the locale of the environment writes its text in UTF-8. Only the character type
// category is asked, and it is put back to "C" at once, so that white space and numbers are
// read exactly as before; the numeric category is never touched.
static bool locale_is_utf8() {
    bool utf8 = false;
    // The console program has one thread: nothing else reads the locale meanwhile.
    if (std::setlocale(LC_CTYPE, "") != nullptr) { // NOLINT(concurrency-mt-unsafe)
        const char *set = nl_langinfo(CODESET);    // NOLINT(concurrency-mt-unsafe)
        utf8 = set != nullptr && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, "C"); // NOLINT(concurrency-mt-unsafe)
    return utf8;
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
    cookie_io_functions_t out_io{};
    out_io.write = write_transcript;
    FILE *out = fopencookie(nullptr, "w", out_io);
    con_out = out != nullptr ? out : stdout;
    std::setvbuf(con_out, transcript_buffer, _IOFBF, sizeof transcript_buffer);
    micro_as_utf8 = isatty(1) && locale_is_utf8();
}

void put_text(const char *text) {
    if (micro_as_utf8) {
        // Each 0xB5 goes out as C2 B5, the micro sign in UTF-8.
        for (const char *mu; (mu = std::strchr(text, '\xb5')) != nullptr; text = mu + 1) {
            std::fwrite(text, 1, static_cast<std::size_t>(mu - text), con_out);
            std::fputs("\xc2\xb5", con_out);
        }
    }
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

namespace {

struct FieldName {
    float ModelState::*field;
    const char *name;
};

// The names by which the README and the manual page speak of the values asked.
const FieldName field_names[] = {
    {&ModelState::idata, "idata"},   {&ModelState::jhour, "jhour"},   {&ModelState::latit, "latit"},
    {&ModelState::longit, "longit"}, {&ModelState::altit, "altit"},   {&ModelState::zone, "zone"},
    {&ModelState::iwater, "iwater"}, {&ModelState::ipress, "ipress"}, {&ModelState::iaer, "iaer"},
    {&ModelState::ialbdo, "ialbdo"}, {&ModelState::un, "un"},         {&ModelState::z, "z"},
    {&ModelState::year, "year"},     {&ModelState::month, "month"},   {&ModelState::day, "day"},
    {&ModelState::hour, "hour"},     {&ModelState::uo, "uo"},         {&ModelState::beta, "beta"},
    {&ModelState::alfa1, "alfa1"},   {&ModelState::alfa2, "alfa2"},   {&ModelState::pi01, "pi01"},
    {&ModelState::pi02, "pi02"},     {&ModelState::t, "t"},           {&ModelState::rh, "rh"},
    {&ModelState::w, "w"},           {&ModelState::p, "p"},           {&ModelState::rog, "rog"},
};

const char *name_of(float ModelState::*field) {
    for (const FieldName &f : field_names)
        if (f.field == field) return f.name;
    return "an answer";
}

// Where a read starts in the answers buffer, to show afterwards what it found there.
struct ReadStart {
    const char *ptr = nullptr;
    const char *end = nullptr;
};

ReadStart read_start(FILE *in) {
    ReadStart s;
#if defined(__GLIBC__)
    s.ptr = in->_IO_read_ptr;
    s.end = in->_IO_read_end;
#else
    (void)in;
#endif
    return s;
}

// Writes into `dst` (160 bytes) the word that a read starting at `start` found and could not
// take as a number: from where the read began (it may have taken a sign or a point before it
// gave up) up to the next white space, at most 32 bytes, with bytes that are not printable
// shown as \xNN. Returns false when the buffered input no longer holds it.
bool found_text(FILE *in, const ReadStart &start, char *dst) {
#if defined(__GLIBC__)
    const char *p = in->_IO_read_ptr;
    const char *const end = in->_IO_read_end;
    // The buffer has not been filled again since the read began: its text is still there.
    if (start.end == end && start.ptr != nullptr && start.ptr <= p) p = start.ptr;
    while (p < end && is_space(*p))
        ++p;
    std::size_t n = 0;
    int taken = 0;
    for (; p < end && !is_space(*p) && taken < 32; ++p, ++taken) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            dst[n++] = static_cast<char>(c);
        } else {
            n += static_cast<std::size_t>(std::snprintf(dst + n, 5, "\\x%02X", c));
        }
    }
    if (taken == 32 && p < end && !is_space(*p)) {
        std::memcpy(dst + n, "...", 3);
        n += 3;
    }
    dst[n] = '\0';
    return n > 0;
#else
    (void)in;
    (void)start;
    (void)dst;
    return false;
#endif
}

// A read that failed for lack of memory (a number so long that its digits do not fit) cannot
// be told from one that found no number, and the run would go on with a value never typed:
// the run ends here instead.
[[noreturn]] void out_of_memory() {
    std::fflush(con_out);
    std::fprintf(stderr, "clearsky: cannot read an answer: %s\n", error_text(ENOMEM).c_str());
    std::exit(1); // NOLINT(concurrency-mt-unsafe): the console program has one thread
}

// Asks for `field`; `member`, when not null, is the record's member it is, for the message.
void ask_into(const char *text, float &field, float ModelState::*member) {
    put_text(text);
    const ReadStart start = read_start(con_in);
    errno = 0;
    const int r = read_number(con_in, field);
    if (r == 1) {
        ++con_reads;
        return;
    }
    if (r == EOF && errno == ENOMEM) out_of_memory();
    // The first answer of a record that is not a number is told once: it and every answer
    // after it in the record are left unread, and their fields keep their values.
    if (r == 0 && con_unread++ == 0 && con_err != nullptr) {
        char found[160];
        if (!found_text(con_in, start, found)) std::snprintf(found, sizeof found, "%s", "?");
        std::fflush(con_out);
        std::fprintf(con_err,
                     "clearsky: %s: \"%s\" is not a number; %s and the values asked after it "
                     "keep the values they had\n",
                     name_of(member), found, name_of(member));
    }
}

} // namespace

void ask(const char *text, float &field) {
    ask_into(text, field, nullptr);
}

void ask(const char *text, ModelState &ms, float ModelState::*field) {
    ask_into(text, ms.*field, field);
}

int ask_yes_no(const char *question) {
    put_text(question);
    int c;
    do {
        c = std::getc(con_in);
    } while (c != EOF && c != '\n');
    if (c == EOF) return 0;
    c = std::getc(con_in);
    return (c == 'y' || c == 'Y') ? 1 : 0;
}

} // namespace clearsky::detail

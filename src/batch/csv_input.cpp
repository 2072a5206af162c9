#include "batch/csv_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <csv.h>
#include <unistd.h>

namespace clearsky::detail {

namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 20;  // most asked of one read
constexpr std::size_t kChunkBytes = std::size_t{1} << 20; // a chunk closes at a row end past this
// The buffer starts small and grows while the row being read takes half of it, up to the
// longest row and a whole read after it.
constexpr std::size_t kFirstBufferBytes = std::size_t{64} << 10;
constexpr std::size_t kBufferBytes = CsvInput::kMaxRowBytes + kReadBytes + 1;

// Strict: a quote inside an unquoted cell, text after a closing quote and (at the end of the
// input) a quoted cell left open are errors rather than read in some way of the library's
// own. Every unquoted line end is reported, so that lines can be counted.
constexpr unsigned char kParseOptions = CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL;

int no_blanks(unsigned char) {
    return 0;
}

void init_parser(csv_parser &p) {
    csv_init(&p, kParseOptions);
    csv_set_space_func(&p, no_blanks);
    // The library grows its cell buffer by this much at a time (128 bytes unless told), so
    // that a cell of n bytes costs n * n / step bytes of copying.
    csv_set_blk_size(&p, std::size_t{64} << 10);
}

bool line_end(char c) {
    return c == '\n' || c == '\r';
}

// Whether one of the eight bytes at `p` is below `n` (at most 128). The subtraction borrows
// only from such a byte, and sets its top bit; without one, a difference with its top bit set
// comes from a byte of 128 + n or more, whose own top bit the mask clears.
bool has_byte_below(const char *p, unsigned n) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    constexpr std::uint64_t ones = ~std::uint64_t{0} / 255;
    return ((x - ones * n) & ~x & ones * 128) != 0;
}

} // namespace

// The reading thread's parser: it only learns where each row ends.
struct CsvInput::Parser {
    csv_parser p{};
    bool row_ended = false;

    Parser() { init_parser(p); }
    ~Parser() { csv_free(&p); }
    // Back to the start of a row after an error, which the library does not clear.
    void reset() {
        csv_free(&p);
        init_parser(p);
    }
    static void on_cell(void *, std::size_t, void *) {}
    static void on_row_end(int, void *self) { static_cast<Parser *>(self)->row_ended = true; }
    // Reads `n` bytes; false on an error.
    bool parse(const char *s, std::size_t n) {
        return csv_parse(&p, s, n, on_cell, on_row_end, this) == n && csv_error(&p) == CSV_SUCCESS;
    }
    bool finish() { return csv_fini(&p, on_cell, on_row_end, this) == 0; }
};

CsvInput::CsvInput(int fd, std::size_t rows_per_chunk)
    : fd_(fd), rows_per_chunk_(rows_per_chunk), parser_(std::make_unique<Parser>()),
      buf_(new char[kFirstBufferBytes]), size_(kFirstBufferBytes) {}

CsvInput::~CsvInput() = default;

bool CsvInput::more() {
    if (at_end_) return false;
    chunk_->raw.append(buf_.get() + flush_, start_ - flush_);
    // The row being read moves to the front; it is never longer than kMaxRowBytes here, so
    // that in the largest buffer a whole read fits after it.
    if (start_ > 0) {
        std::memmove(buf_.get(), buf_.get() + start_, end_ - start_);
        end_ -= start_;
        pos_ -= start_;
        base_ += start_;
        start_ = flush_ = 0;
    }
    if (end_ > size_ / 2 && size_ < kBufferBytes) {
        const std::size_t size = std::min(2 * size_, kBufferBytes);
        std::unique_ptr<char[]> grown(new char[size]);
        std::memcpy(grown.get(), buf_.get(), end_);
        buf_ = std::move(grown);
        size_ = size;
    }
    const std::size_t had = end_;
    for (;;) {
        ssize_t n;
        do {
            n = read(fd_, buf_.get() + end_, std::min(size_ - end_, kReadBytes));
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            if (n < 0) error_ = errno;
            at_end_ = true;
            break;
        }
        end_ += static_cast<std::size_t>(n);
        // The first three bytes decide whether the input begins with a byte-order mark.
        if (bom_checked_ || end_ >= 3) break;
    }
    if (!bom_checked_) {
        bom_checked_ = true;
        if (end_ >= 3 && std::memcmp(buf_.get(), "\xEF\xBB\xBF", 3) == 0)
            start_ = flush_ = pos_ = 3; // a byte-order mark is no part of the first cell
    }
    return end_ > had;
}

void CsvInput::fault_row(RowFault fault) {
    Chunk &chunk = *chunk_;
    chunk.raw.append(buf_.get() + flush_, start_ - flush_);
    flush_ = start_;
    ChunkFault f{chunk.raw.size(), line_, line_, fault};
    if (reading_header_) {
        // A header that cannot be read ends the run: nothing after it is read, so that an
        // input without line ends (/dev/zero) ends at the bound too.
        chunk.faults.push_back(f);
        return;
    }
    // The row is taken as its first line: passed over up to the first line end.
    pos_ = start_;
    for (;;) {
        const char *b = buf_.get();
        while (pos_ < end_ && !line_end(b[pos_]))
            ++pos_;
        if (pos_ < end_) {
            if (b[pos_] == '\n') ++line_;
            ++pos_;
            break;
        }
        start_ = flush_ = pos_; // nothing of a fault row is kept
        if (!more()) break;
    }
    start_ = flush_ = pos_;
    f.next_line = line_;
    chunk.faults.push_back(f);
}

// Feeds the library the row from start_ piece by piece, each up to a line end, until the
// row ends. An error, a row longer than kMaxRowBytes, or a quoted cell still open at the end
// of the input make it a fault row. No byte past the bound is fed, so that which of the two
// faults a row has does not depend on how the reads cut the input.
void CsvInput::quoted_row() {
    Parser &parser = *parser_;
    pos_ = start_;
    long feeds = 0; // line feeds fed in this row
    for (;;) {
        const std::size_t cap = start_ + kMaxRowBytes + 1;
        if (pos_ == cap) {
            parser.reset();
            fault_row(RowFault::length);
            return;
        }
        if (pos_ == end_ && !more()) {
            // The end of the input: the row ends here, unless a quoted cell is still open.
            parser.row_ended = false;
            if (!parser.finish()) {
                parser.reset();
                fault_row(RowFault::quotes);
                return;
            }
            start_ = end_;
            line_ += feeds;
            return;
        }
        const char *b = buf_.get();
        const std::size_t stop = std::min(end_, start_ + kMaxRowBytes + 1);
        std::size_t q = pos_;
        while (q < stop && !line_end(b[q]))
            ++q;
        const std::size_t n = q < stop ? q + 1 - pos_ : q - pos_;
        parser.row_ended = false;
        if (!parser.parse(b + pos_, n)) {
            parser.reset();
            fault_row(RowFault::quotes);
            return;
        }
        if (q < stop && b[q] == '\n') ++feeds;
        pos_ += n;
        if (parser.row_ended) {
            start_ = pos_;
            line_ += feeds;
            return;
        }
    }
}

// Line ends outside quotes end rows. Every line without a quote, or with only plain quoted
// cells, is read here at the speed of a byte loop; any other quote hands its row to the
// library.
bool CsvInput::take_rows(Chunk &chunk, std::size_t rows) {
    chunk.raw.clear();
    chunk.faults.clear();
    chunk.first_line = line_;
    chunk_ = &chunk;
    std::size_t ends = 0;
    auto full = [&] { return ends >= rows || chunk.raw.size() + (start_ - flush_) >= kChunkBytes; };
    for (;;) {
        if (pos_ == end_) {
            if (pos_ - start_ > kMaxRowBytes) {
                fault_row(RowFault::length);
                if (++ends, full()) break;
                continue;
            }
            if (!more()) {
                start_ = pos_ = end_; // a last row without a line end
                break;
            }
        }
        const char *b = buf_.get();
        std::size_t i = pos_;
        bool quote = false, cut = false;
        for (; i < end_; ++i) {
            // Eight bytes at a time up to one that may be looked for.
            while (i + 8 <= end_ && !has_byte_below(b + i, '"' + 1))
                i += 8;
            if (i == end_) break;
            const char c = b[i];
            if (static_cast<unsigned char>(c) > '"') continue;
            if (c == '\n' || c == '\r') {
                if (i - start_ > kMaxRowBytes) {
                    fault_row(RowFault::length); // passes over the line end at i
                    i = pos_ - 1;
                } else {
                    if (c == '\n') ++line_;
                    start_ = i + 1;
                }
                ++ends;
                if (full()) {
                    ++i;
                    cut = true;
                    break;
                }
            } else if (c == '"') {
                // A quoted cell without quotes or line ends in it, followed by a comma or a
                // line end, is one that the library reads the same way: passed over here.
                // Any other quote hands its row to the library.
                if (i == start_ || b[i - 1] == ',') {
                    std::size_t j = i + 1;
                    while (j < end_ && b[j] != '"' && !line_end(b[j]))
                        ++j;
                    if (j + 1 < end_ && b[j] == '"' && (b[j + 1] == ',' || line_end(b[j + 1]))) {
                        i = j;
                        continue;
                    }
                }
                quote = true;
                break;
            }
        }
        pos_ = i;
        if (cut) break;
        if (quote) {
            quoted_row();
            if (++ends, full()) break;
        }
    }
    chunk.raw.append(buf_.get() + flush_, start_ - flush_);
    flush_ = start_;
    chunk.input_end = base_ + start_;
    chunk_ = nullptr;
    return !chunk.raw.empty() || !chunk.faults.empty();
}

bool CsvInput::read_header(std::vector<std::string> &names) {
    Chunk chunk;
    names.clear();
    reading_header_ = true;
    while (names.empty() && header_fault_ == RowFault::none && take_rows(chunk, 1)) {
        split_rows(chunk, [&](const std::vector<std::string_view> &cells, long, RowFault fault) {
            if (fault != RowFault::none)
                header_fault_ = fault;
            else if (names.empty())
                names.assign(cells.begin(), cells.end());
        });
    }
    reading_header_ = false;
    return !names.empty();
}

bool CsvInput::next_chunk(Chunk &chunk) {
    chunk.out.clear();
    chunk.messages.clear();
    chunk.rows = chunk.invalid = 0;
    chunk.replaced = ReplacedCount{};
    return take_rows(chunk, rows_per_chunk_);
}

const char *fault_status(RowFault fault) {
    return fault == RowFault::length ? "row length" : "quotes";
}

const char *fault_reason(RowFault fault) {
    return fault == RowFault::length ? "a row longer than 1048576 bytes"
                                     : "quotes that do not enclose a cell";
}

namespace {

struct Splitter {
    RowHandler handler;
    long line;                     // line the parser has reached
    long row_line = 0;             // line on which the current row began
    bool row_ended = false;        // the library has ended a row since this was cleared
    std::string text;              // the current row's cells, one after another
    std::vector<std::size_t> ends; // end of each of its cells in `text`
    std::vector<std::string_view> cells;
};

void on_cell(void *s, std::size_t n, void *data) {
    Splitter &sp = *static_cast<Splitter *>(data);
    const char *text = static_cast<const char *>(s);
    if (sp.ends.empty()) sp.row_line = sp.line;
    sp.line += std::count(text, text + n, '\n');
    sp.text.append(text, n);
    sp.ends.push_back(sp.text.size());
}

void on_row_end(int c, void *data) {
    Splitter &sp = *static_cast<Splitter *>(data);
    if (c == '\n') ++sp.line;
    sp.row_ended = true;
    if (sp.ends.empty()) return; // a blank line, or the line feed after a carriage return
    sp.cells.clear();
    std::size_t begin = 0;
    for (std::size_t end : sp.ends) {
        sp.cells.emplace_back(sp.text.data() + begin, end - begin);
        begin = end;
    }
    sp.handler(sp.cells, sp.row_line, RowFault::none);
    sp.text.clear();
    sp.ends.clear();
}

// Feeds the library the row at `at`, which holds a quote, a line at a time until the row
// ends (a quoted cell may hold line ends), or up to `stop`, where the input ended with it.
// Returns where the next row begins.
std::size_t library_row(Splitter &sp, csv_parser &parser, const char *raw, std::size_t at,
                        std::size_t stop) {
    sp.row_ended = false;
    while (at < stop && !sp.row_ended) {
        std::size_t e = at;
        while (e < stop && !line_end(raw[e]))
            ++e;
        if (e < stop) ++e;
        csv_parse(&parser, raw + at, e - at, on_cell, on_row_end, &sp);
        at = e;
    }
    if (!sp.row_ended) csv_fini(&parser, on_cell, on_row_end, &sp);
    return at;
}

// The rows of raw[at, stop), which begins at the start of a row. A row without a quote is
// read here as the library reads it: its cells are the bytes between commas, blanks
// included, up to a line feed or a carriage return, and each cell is a view of `raw`; a
// line with no byte before its line end is blank and passed over. A row with a quote goes to
// the library.
void split_run(Splitter &sp, csv_parser &parser, const char *raw, std::size_t at,
               std::size_t stop) {
    std::vector<std::string_view> &cells = sp.cells;
    while (at < stop) {
        cells.clear();
        std::size_t cell = at, i = at;
        bool quote = false;
        for (; i < stop; ++i) {
            const unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c > ',') continue; // ',' is the highest of the four bytes looked for
            if (c == ',') {
                cells.emplace_back(raw + cell, i - cell);
                cell = i + 1;
            } else if (c == '\n' || c == '\r') {
                break;
            } else if (c == '"') {
                quote = true;
                break;
            }
        }
        if (quote) {
            at = library_row(sp, parser, raw, at, stop);
            continue;
        }
        if (i > at) {
            cells.emplace_back(raw + cell, i - cell);
            sp.handler(cells, sp.line, RowFault::none);
        }
        if (i < stop) {
            if (raw[i] == '\n') ++sp.line;
            ++i;
        }
        at = i;
    }
}

} // namespace

void split_rows(const Chunk &chunk, RowHandler handler) {
    Splitter sp{handler, chunk.first_line, 0, false, {}, {}, {}};
    csv_parser parser{};
    init_parser(parser);
    // The rows between fault rows, each run read from the start of a row: the reading thread
    // has found that the library accepts them.
    std::size_t at = 0;
    for (std::size_t f = 0;; ++f) {
        const std::size_t stop = f < chunk.faults.size() ? chunk.faults[f].at : chunk.raw.size();
        split_run(sp, parser, chunk.raw.data(), at, stop);
        if (f == chunk.faults.size()) break;
        const ChunkFault &fault = chunk.faults[f];
        sp.cells.clear();
        handler(sp.cells, fault.line, fault.fault);
        sp.line = fault.next_line;
        at = stop;
    }
    csv_free(&parser);
}

} // namespace clearsky::detail

#include "batch/csv_input.h"

#include <algorithm>
#include <cerrno>
#include <csv.h>
#include <unistd.h>

CsvInput::CsvInput(int fd, std::size_t rows_per_chunk)
    : fd_(fd), rows_per_chunk_(rows_per_chunk), block_(1 << 20) {}

bool CsvInput::fill() {
    if (at_end_) return false;
    ssize_t n;
    do {
        n = read(fd_, block_.data(), block_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) error_ = errno;
        at_end_ = true;
        return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
}

// A line feed ends a row unless it lies inside quotes; inside a quoted cell a quote is
// doubled, so counting quotes tells which.
bool CsvInput::take_rows(std::string &raw, std::size_t rows, long &first_line) {
    raw.clear();
    first_line = line_;
    std::size_t ends = 0;
    while (ends < rows && (pos_ < len_ || fill())) {
        const char *b = block_.data();
        std::size_t i = pos_;
        for (; i < len_; ++i) {
            const char c = b[i];
            if (c == '"') {
                quoted_ = !quoted_;
            } else if (c == '\n') {
                ++line_;
                if (!quoted_ && ++ends == rows) {
                    ++i;
                    break;
                }
            }
        }
        raw.append(b + pos_, i - pos_);
        taken_ += i - pos_;
        pos_ = i;
    }
    return !raw.empty();
}

bool CsvInput::read_header(std::vector<std::string> &names) {
    std::string raw;
    long line = 0;
    names.clear();
    while (names.empty() && take_rows(raw, 1, line)) {
        split_rows(
            raw, line,
            [](void *context, const std::vector<std::string_view> &cells, long) {
                auto &to = *static_cast<std::vector<std::string> *>(context);
                to.assign(cells.begin(), cells.end());
            },
            &names);
    }
    return !names.empty();
}

bool CsvInput::next_chunk(Chunk &chunk) {
    chunk.out.clear();
    chunk.messages.clear();
    chunk.rows = chunk.invalid = 0;
    if (!take_rows(chunk.raw, rows_per_chunk_, chunk.first_line)) return false;
    chunk.input_end = taken_;
    return true;
}

namespace {

struct Splitter {
    RowHandler handler;
    void *context;
    long line;                     // line the parser has reached
    long row_line = 0;             // line on which the current row began
    std::string text;              // the current row's cells, one after another
    std::vector<std::size_t> ends; // end of each of its cells in `text`
    std::vector<std::string_view> cells;
};

int no_blanks(unsigned char) {
    return 0;
}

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
    if (sp.ends.empty()) return; // a blank line, or the line feed after a carriage return
    sp.cells.clear();
    std::size_t begin = 0;
    for (std::size_t end : sp.ends) {
        sp.cells.emplace_back(sp.text.data() + begin, end - begin);
        begin = end;
    }
    sp.handler(sp.context, sp.cells, sp.row_line);
    sp.text.clear();
    sp.ends.clear();
}

} // namespace

void split_rows(const std::string &raw, long first_line, RowHandler handler, void *context) {
    Splitter sp{handler, context, first_line, 0, {}, {}, {}};
    csv_parser parser{};
    // Every unquoted line end is reported, so that lines can be counted; a row ends at the
    // first one, and the empty rows of the others are passed over.
    csv_init(&parser, CSV_REPALL_NL);
    csv_set_space_func(&parser, no_blanks);
    csv_parse(&parser, raw.data(), raw.size(), on_cell, on_row_end, &sp);
    csv_fini(&parser, on_cell, on_row_end, &sp);
    csv_free(&parser);
}

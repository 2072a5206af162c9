#include "batch/csv_input.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {
// Blanks belong to the cells: carried-through cells keep them, numbers are read without them.
int no_blanks(unsigned char) {
    return 0;
}
} // namespace

CsvInput::CsvInput(int fd, std::size_t rows_per_chunk)
    : fd_(fd), rows_per_chunk_(rows_per_chunk), block_(1 << 20) {
    // Every unquoted line end is reported, so that lines can be counted; a row ends at the
    // first one, and the empty rows of the others are passed over.
    csv_init(&parser_, CSV_REPALL_NL);
    csv_set_space_func(&parser_, no_blanks);
    current_ = std::make_unique<Chunk>();
}

CsvInput::~CsvInput() {
    csv_free(&parser_);
}

void CsvInput::on_cell(void *s, std::size_t n, void *self) {
    CsvInput &in = *static_cast<CsvInput *>(self);
    const char *text = static_cast<const char *>(s);
    if (in.row_cells_ == 0) in.row_line_ = in.line_;
    ++in.row_cells_;
    in.line_ += std::count(text, text + n, '\n');
    if (!in.header_done_) {
        in.header_.emplace_back(text, n);
        return;
    }
    Chunk &c = *in.current_;
    c.text.append(text, n);
    c.ends.push_back(c.text.size());
}

void CsvInput::on_row_end(int c, void *self) {
    CsvInput &in = *static_cast<CsvInput *>(self);
    const std::size_t cells = in.row_cells_;
    const long line = in.row_line_;
    in.row_cells_ = 0;
    if (c == '\n') ++in.line_;
    if (cells == 0) return; // a blank line, or the line feed after a carriage return
    if (!in.header_done_) {
        in.header_done_ = true;
        return;
    }
    Chunk &chunk = *in.current_;
    chunk.rows.push_back({chunk.ends.size() - cells, cells, line});
    if (chunk.rows.size() >= in.rows_per_chunk_) {
        chunk.input_end = in.bytes_;
        in.ready_.push_back(std::move(in.current_));
        in.current_ = std::make_unique<Chunk>();
    }
}

bool CsvInput::read_more() {
    if (at_end_) return false;
    ssize_t n;
    do {
        n = read(fd_, block_.data(), block_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) error_ = errno;
        at_end_ = true;
        csv_fini(&parser_, on_cell, on_row_end, this);
        if (!current_->rows.empty()) {
            current_->input_end = bytes_;
            ready_.push_back(std::move(current_));
            current_ = std::make_unique<Chunk>();
        }
        return false;
    }
    bytes_ += static_cast<std::uint64_t>(n);
    csv_parse(&parser_, block_.data(), static_cast<std::size_t>(n), on_cell, on_row_end, this);
    return true;
}

bool CsvInput::read_header(std::vector<std::string> &names) {
    while (!header_done_ && read_more()) {
    }
    if (!header_done_) return false;
    names = header_;
    return true;
}

std::unique_ptr<Chunk> CsvInput::next_chunk() {
    while (next_ready_ == ready_.size()) {
        ready_.clear();
        next_ready_ = 0;
        if (!read_more() && ready_.empty()) return nullptr;
    }
    return std::move(ready_[next_ready_++]);
}

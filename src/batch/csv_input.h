// Reading an RFC 4180 table (quoted cells, embedded commas, quotes and line ends) from a file
// descriptor, in chunks of rows. Blank lines are passed over; the line on which each row
// begins is kept for messages.
#pragma once

#include "batch/chunk.h"

#include <cstdint>
#include <csv.h>
#include <memory>
#include <string>
#include <vector>

class CsvInput {
  public:
    CsvInput(int fd, std::size_t rows_per_chunk);
    ~CsvInput();
    CsvInput(const CsvInput &) = delete;
    CsvInput &operator=(const CsvInput &) = delete;

    // Reads the first row; false when the input ends (or cannot be read) before it.
    bool read_header(std::vector<std::string> &names);
    // The next rows, or null at the end of the input.
    std::unique_ptr<Chunk> next_chunk();

    // The system's error number of a failed read, or 0.
    int read_error() const { return error_; }

  private:
    static void on_cell(void *s, std::size_t n, void *self);
    static void on_row_end(int c, void *self);
    bool read_more(); // parses the next block; false at the end of the input

    int fd_;
    std::size_t rows_per_chunk_;
    csv_parser parser_{};
    std::vector<char> block_;
    bool at_end_ = false;
    int error_ = 0;
    std::uint64_t bytes_ = 0;

    long line_ = 1;     // line the parser has reached
    long row_line_ = 0; // line on which the current row began, 0 before its first cell
    std::size_t row_cells_ = 0;
    bool header_done_ = false;
    std::vector<std::string> header_;
    std::unique_ptr<Chunk> current_;
    std::vector<std::unique_ptr<Chunk>> ready_; // complete chunks, oldest first
    std::size_t next_ready_ = 0;
};

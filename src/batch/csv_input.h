// Reading an RFC 4180 table (quoted cells, embedded commas, quotes and line ends) from a file
// descriptor. The reading thread only cuts the input into chunks of whole rows, at line ends
// outside quotes; the cells of a chunk are split later, on the thread that evaluates it, so
// that splitting runs on every core.
#pragma once

#include "batch/chunk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CsvInput {
  public:
    CsvInput(int fd, std::size_t rows_per_chunk);

    // Reads the first row that has cells; false when the input ends (or cannot be read)
    // before it.
    bool read_header(std::vector<std::string> &names);
    // Empties `chunk` (keeping its memory) and fills it with the raw bytes of the next rows;
    // false at the end of the input.
    bool next_chunk(Chunk &chunk);

    // The system's error number of a failed read, or 0.
    int read_error() const { return error_; }

  private:
    bool fill(); // reads the next block; false at the end of the input
    // Moves the bytes of up to `rows` further lines ending outside quotes into `raw`.
    bool take_rows(std::string &raw, std::size_t rows, long &first_line);

    int fd_;
    std::size_t rows_per_chunk_;
    std::vector<char> block_;
    std::size_t pos_ = 0, len_ = 0;
    bool at_end_ = false;
    int error_ = 0;
    bool quoted_ = false;     // inside a quoted cell at pos_
    long line_ = 1;           // line of the input at pos_
    std::uint64_t taken_ = 0; // bytes handed out
};

// Called for each row with its cells and the line of the input on which it begins.
using RowHandler = void (*)(void *context, const std::vector<std::string_view> &cells, long line);

// Splits `raw`, whose first byte is on line `first_line` of the input, into rows of cells and
// hands each row to `handler`. Blank lines are passed over; blanks belong to the cells.
void split_rows(const std::string &raw, long first_line, RowHandler handler, void *context);

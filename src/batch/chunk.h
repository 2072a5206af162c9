// A run of consecutive rows of the input table, with the output lines and messages that
// evaluating them gives.
#pragma once

#include "record/replaced.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace clearsky::detail {

// Text written in place up to a length: unlike a string's, its storage is not filled when it
// grows, and it keeps its storage when emptied, so that a chunk used again writes its lines
// into memory already there without first clearing it.
class TextBuffer {
  public:
    const char *data() const { return data_.get(); }
    char *data() { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    void clear() { size_ = 0; }
    // The first `n` bytes, which lie within the capacity, are the text.
    void set_size(std::size_t n) { size_ = n; }
    // Room for `n` bytes in all, the text kept.
    void reserve(std::size_t n) {
        if (n <= capacity_) return;
        std::unique_ptr<char[]> grown(new char[n]);
        if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = n;
    }

  private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

// Rows in which a rule replaced an input value by a default or a limit: in all, and by input
// (the bits of record/replaced.h).
struct ReplacedCount {
    std::size_t rows = 0;
    std::size_t by_input[replaced_input::COUNT] = {};

    void add(std::uint32_t bits) {
        if (bits == 0) return;
        ++rows;
        for (unsigned k = 0; k < replaced_input::COUNT; ++k)
            by_input[k] += bits >> k & 1u;
    }
    void add(const ReplacedCount &other) {
        rows += other.rows;
        for (unsigned k = 0; k < replaced_input::COUNT; ++k)
            by_input[k] += other.by_input[k];
    }
};

// Why a row of the input could not be read as cells.
enum class RowFault : unsigned char {
    none,
    quotes, // a quote inside an unquoted cell, text after a closing quote, or a quoted cell
            // that the input does not close
    length, // more bytes than CsvInput::kMaxRowBytes
};

// A row that could not be read, in the place of the rows where it stood. Its bytes are not
// kept: it is taken as the first line of the row, and the next row begins after that line.
struct ChunkFault {
    std::size_t at; // offset in `Chunk::raw` of the rows that follow it
    long line;      // line of the input on which the row begins
    long next_line; // line on which the bytes after it begin
    RowFault fault;
};

struct Chunk {
    std::string raw;                // the rows as read, whole rows that the CSV reader accepts
    std::vector<ChunkFault> faults; // rows that it does not, in input order
    long first_line = 1;            // line of the input on which `raw` begins
    std::uint64_t input_end = 0;    // bytes of the input up to the end of the chunk

    TextBuffer out;          // output lines of the rows
    std::string messages;    // lines for standard error
    std::size_t rows = 0;    // rows evaluated
    std::size_t invalid = 0; // rows whose cells could not be read
    ReplacedCount replaced;  // rows in which a rule replaced an input, by input
};

} // namespace clearsky::detail

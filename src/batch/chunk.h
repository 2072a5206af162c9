// A run of consecutive rows of the input table, with the output lines and messages that
// evaluating them gives.
#pragma once

#include "record/replaced.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace clearsky::detail {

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

    std::string out;         // output lines of the rows
    std::string messages;    // lines for standard error
    std::size_t rows = 0;    // rows evaluated
    std::size_t invalid = 0; // rows whose cells could not be read
    ReplacedCount replaced;  // rows in which a rule replaced an input, by input
};

} // namespace clearsky::detail

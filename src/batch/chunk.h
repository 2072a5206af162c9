// A run of consecutive rows of the input table, with the output lines and messages that
// evaluating them gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Chunk {
    std::string raw;             // the rows as read, whole lines ending outside quotes
    long first_line = 1;         // line of the input on which `raw` begins
    std::uint64_t input_end = 0; // bytes of the input up to the end of `raw`

    std::string out;         // output lines of the rows
    std::string messages;    // lines for standard error
    std::size_t rows = 0;    // rows evaluated
    std::size_t invalid = 0; // rows whose cells could not be read
};

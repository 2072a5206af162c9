// A run of consecutive rows of the input table, with the output lines and messages that
// evaluating them gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Chunk {
    struct Row {
        std::size_t first_cell; // index into `ends`
        std::size_t cells;      // number of cells
        long line;              // line of the input on which the row begins
    };

    std::string text;              // the cells' texts, one after another
    std::vector<std::size_t> ends; // end of each cell in `text`
    std::vector<Row> rows;
    std::uint64_t input_end = 0; // bytes of the input read when the chunk was complete

    std::string out;         // output lines of the rows
    std::string messages;    // lines for standard error
    std::size_t invalid = 0; // rows whose cells could not be read

    std::string_view cell(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(begin, ends[i] - begin);
    }
};

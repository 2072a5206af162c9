// Evaluation of the rows of a table, each as the console evaluates one record.
#pragma once

#include "batch/chunk.h"
#include "batch/plan.h"

#include <string>
#include <vector>

namespace clearsky::detail {

// The output header line: the input's column names, then the result columns.
std::string header_line(const std::vector<std::string> &header, const Plan &plan);

// Splits the cells of `chunk`, evaluates every row on a record of its own and fills
// the chunk's output lines, messages and count of invalid rows. Rows are independent of one
// another: each starts from the plan's start record.
void evaluate_chunk(const Plan &plan, Chunk &chunk);

} // namespace clearsky::detail

// Reading an RFC 4180 table (quoted cells, embedded commas, quotes and line ends) from a file
// descriptor. The reading thread only cuts the input into chunks of whole rows; the cells of a
// chunk are split later, on the thread that evaluates it, so that splitting runs on every
// core. Both read a row as the CSV library does: a line without a quote ends at its line end
// and its cells lie between its commas, read without the library; a row with a quote is read
// by the library itself, in its strict mode. A row that the library does not accept, or one longer
// than kMaxRowBytes, is a fault row of its own, taken as its first line, so that one stray quote
// costs one row and the memory held stays bounded whatever the quotes do.
#pragma once

#include "batch/chunk.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace clearsky::detail {

class CsvInput {
  public:
    // Bytes of one row, its line end not counted, beyond which it is a fault row.
    static constexpr std::size_t kMaxRowBytes = std::size_t{1} << 20;

    CsvInput(int fd, std::size_t rows_per_chunk);
    ~CsvInput();
    CsvInput(const CsvInput &) = delete;
    CsvInput &operator=(const CsvInput &) = delete;

    // Reads the first row that has cells; false when the input ends (or cannot be read)
    // before it, or when that row is a fault row (then header_fault() tells why; reading stops
    // at the fault, a row too long after kMaxRowBytes and a read).
    bool read_header(std::vector<std::string> &names);
    RowFault header_fault() const { return header_fault_; }
    // Empties `chunk` (keeping its memory) and fills it with the next rows: up to
    // `rows_per_chunk` line ends, and fewer when their bytes pass a bound; false at the end of
    // the input.
    bool next_chunk(Chunk &chunk);

    // The system's error number of a failed read, or 0.
    int read_error() const { return error_; }

  private:
    struct Parser;

    bool more(); // moves the rows taken to the chunk, reads more input; false at its end
    bool take_rows(Chunk &chunk, std::size_t rows);
    void quoted_row();              // the row at start_, which holds a quote
    void fault_row(RowFault fault); // records the row at start_ as a fault and passes it

    int fd_;
    std::size_t rows_per_chunk_;
    std::unique_ptr<Parser> parser_;
    std::unique_ptr<char[]> buf_; // input read and not yet moved to a chunk
    std::size_t size_;            // bytes of buf_
    std::size_t end_ = 0;         // bytes in buf_
    std::size_t flush_ = 0;       // start of the whole rows not yet moved to the chunk
    std::size_t start_ = 0;       // start of the row being read
    std::size_t pos_ = 0;         // next byte to look at
    std::uint64_t base_ = 0;      // bytes of the input before buf_
    long line_ = 1;               // line of the input at start_
    bool at_end_ = false;
    bool bom_checked_ = false;
    bool reading_header_ = false;
    int error_ = 0;
    RowFault header_fault_ = RowFault::none;
    Chunk *chunk_ = nullptr; // the chunk being filled
};

// A reference to a callable taking (cells, line, fault) for each row: the cells of the row
// (none for a fault row), the line of the input on which it begins, and why it could not be
// read (RowFault::none for a row that could). The callable must outlive the call it is
// passed to.
class RowHandler {
  public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, RowHandler>>>
    RowHandler(F &&f) // NOLINT: converts from any callable, as a function reference does
        : object_(const_cast<void *>(static_cast<const void *>(&f))),
          call_([](void *object, const std::vector<std::string_view> &cells, long line,
                   RowFault fault) {
              (*static_cast<std::remove_reference_t<F> *>(object))(cells, line, fault);
          }) {}

    void operator()(const std::vector<std::string_view> &cells, long line, RowFault fault) const {
        call_(object_, cells, line, fault);
    }

  private:
    void *object_;
    void (*call_)(void *, const std::vector<std::string_view> &, long, RowFault);
};

// Splits the rows of `chunk` into cells and hands each row, and each fault row in its place,
// to `handler`. Blank lines are passed over; blanks belong to the cells. The cells of a row
// without a quote are views of `chunk.raw`, those of other rows of a buffer of the call's.
void split_rows(const Chunk &chunk, RowHandler handler);

// The status word of a fault row ("quotes", "row length"), and what is wrong with it.
const char *fault_status(RowFault fault);
const char *fault_reason(RowFault fault);

} // namespace clearsky::detail

// A one-line progress display on standard error: rows done, rows per second and the time
// left, redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace clearsky::detail {

class Progress {
  public:
    // `shown` false makes every call do nothing; `total_bytes` is the size of the input.
    Progress(bool shown, std::uint64_t total_bytes);

    // `rows` rows written, taken from the first `bytes` bytes of the input.
    void update(std::size_t rows, std::uint64_t bytes);
    // Takes the line away, before a message and at the end of the run.
    void clear();

  private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    bool drawn_ = false;
    std::uint64_t total_;
    Clock::time_point start_;
    Clock::time_point last_;
};

} // namespace clearsky::detail

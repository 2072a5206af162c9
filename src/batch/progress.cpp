/*
 * Redraws one terminal line in place through unbuffered writes to descriptor 2; update() marks the
 * line as drawn, so clear() erases only when there is something to erase.
 */
#include "batch/progress.h"

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace clearsky::detail {

namespace {
void put(const char *text, std::size_t n) {
    if (write(2, text, n) < 0) {
        // A display that cannot be shown is not worth a message.
    }
}
} // namespace

Progress::Progress(bool shown, std::uint64_t total_bytes)
    : shown_(shown), total_(total_bytes), start_(Clock::now()),
      last_(start_ - std::chrono::seconds(1)) {} // the first rows are shown at once

void Progress::update(std::size_t rows, std::uint64_t bytes) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    // A call that comes too soon is dropped; since the counts are running totals, the next drawing
    // catches up.
    if (now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const double rate = elapsed > 0 ? static_cast<double>(rows) / elapsed : 0;
    char line[160];
    int n;
    // Keeps the division below from a zero divisor and the unsigned subtraction from wrapping.
    if (bytes > 0 && bytes <= total_) {
        // Assumes the average pace so far holds: 25 of 100 bytes in 30 s leaves 90 s, shown as
        // 1:30.
        const long left =
            std::lround(elapsed * static_cast<double>(total_ - bytes) / static_cast<double>(bytes));
        n = std::snprintf(line, sizeof line, "\r%zu rows, %.0f rows/s, %ld:%02ld left\x1b[K", rows,
                          rate, left / 60, left % 60);
    } else {
        n = std::snprintf(line, sizeof line, "\r%zu rows, %.0f rows/s\x1b[K", rows, rate);
    }
    if (n > 0) put(line, static_cast<std::size_t>(n));
    drawn_ = true;
}

void Progress::clear() {
    if (!drawn_) return;
    put("\r\x1b[K", 4);
    drawn_ = false;
}

} // namespace clearsky::detail

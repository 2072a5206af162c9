// Start-up step of both programs: descriptors 0, 1 and 2 must be open before the program opens
// anything itself. A program started with one of them closed (`>&-`, `<&- 2>&-`) would
// otherwise get that number for its next file, and the transcript or the messages would go
// into the results file or the output table.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace clearsky::detail {

// Opens the null device on each of the three standard descriptors that is closed: reading
// gives the end of the input at once, and what is written there is dropped. Returns the
// descriptors that were closed, bit `fd` for descriptor `fd`, so that a program can still
// tell that its output had nowhere to go.
inline unsigned open_standard_descriptors() {
    unsigned closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed |= 1u << fd;
        // open() takes the lowest free number, which is `fd`: every lower one is open.
        const int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got >= 0 && got != fd) {
            // Not expected; keep the null device away from every other number.
            close(got);
        }
    }
    return closed;
}

} // namespace clearsky::detail

// The words of a system error number, as strerror gives them, but written into a buffer of the
// call's own: strerror's shared buffer may be overwritten by another thread's call while the
// message is being formed (the table program's writer reports from its own thread).
#pragma once

#include <cstring>
#include <string>

namespace clearsky::detail {

inline std::string error_text(int err) {
    char buffer[256];
    // The GNU strerror_r, which libstdc++ selects: it returns the words, in `buffer` or in a
    // static string of the library's.
    return strerror_r(err, buffer, sizeof buffer);
}

} // namespace clearsky::detail

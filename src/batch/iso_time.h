// ISO 8601 times of a `time` column: YYYY-MM-DDTHH:MM[:SS], then nothing (the run's time
// zone), "Z" (universal time) or an offset +HH:MM / -HH:MM from universal time.
#pragma once

#include <string_view>

namespace clearsky::detail {

struct IsoTime {
    float year = 0, month = 0, day = 0; // the calendar date as written
    float hour = 0;                     // clock time as written [decimal h]
    bool has_offset = false;            // "Z" or an offset was written
    float offset = 0;                   // hours east of Greenwich, when written [h]
};

// Reads one time from the bytes of `text` (blanks around it allowed), without allocating and
// whatever the locale; false when the text is not a valid time of that form (a sign before the
// year, a day that its
// month does not have, an hour of 24, a leap second, fractions of a second, an offset beyond
// 23:59 or with minutes above 59).
bool parse_iso_time(std::string_view text, IsoTime &t);

} // namespace clearsky::detail

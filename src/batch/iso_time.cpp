#include "batch/iso_time.h"

#include "batch/numbers.h"

#include <charconv>
#include <date/date.h>

namespace clearsky::detail {

namespace {

// A cursor over the text of one time.
struct Cursor {
    const char *p;
    const char *end;

    bool at(char c) const { return p != end && *p == c; }
    bool take(char c) {
        if (!at(c)) return false;
        ++p;
        return true;
    }
    bool digit_next() const { return p != end && *p >= '0' && *p <= '9'; }

    // Reads `min` to `max` decimal digits (no sign) into `value`.
    bool digits(std::size_t min, std::size_t max, int &value) {
        if (!digit_next()) return false;
        const char *stop = static_cast<std::size_t>(end - p) > max ? p + max : end;
        const std::from_chars_result r = std::from_chars(p, stop, value);
        if (r.ec != std::errc() || static_cast<std::size_t>(r.ptr - p) < min) return false;
        p = r.ptr;
        return true;
    }
    // The same after an optional sign, which does not count as a digit.
    bool signed_digits(std::size_t max, int &value) {
        const bool minus = at('-');
        if (minus || at('+')) ++p;
        if (!digits(1, max, value)) return false;
        if (minus) value = -value;
        return true;
    }
};

} // namespace

// The fields are read as the date library's "%Y-%m-%dT%H:%M[:%S][%Ez]" reads them: a year of
// up to four digits, a month and day of up to two, each after an optional sign; hours,
// minutes and seconds of one or two digits; an offset of a sign, one or two digits of hours and
// optionally ":" and two digits of minutes. Unlike that reading, the year has no sign (a
// negative year would be taken as 2008 by the record's rule for years), seconds are whole (".5" or
// "5." is no number of seconds), and an offset has hours 00 to 23 and minutes 00 to 59, as the
// offsets of RFC 3339 have.
bool parse_iso_time(std::string_view text, IsoTime &t) {
    text = trim_blanks(text);
    Cursor c{text.data(), text.data() + text.size()};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!c.digits(1, 4, year) || !c.take('-') || !c.signed_digits(2, month) || !c.take('-') ||
        !c.signed_digits(2, day) || !c.take('T') || !c.digits(1, 2, hour) || !c.take(':') ||
        !c.digits(1, 2, minute))
        return false;
    if (c.take(':') && !c.digits(1, 2, second)) return false;

    bool has_offset = false;
    int offset_min = 0; // minutes east of Greenwich
    if (c.take('Z')) {
        has_offset = true;
    } else if (c.at('+') || c.at('-')) {
        const bool west = *c.p++ == '-';
        int oh = 0, om = 0;
        if (!c.digits(1, 2, oh)) return false;
        if (c.take(':') && !c.digits(2, 2, om)) return false;
        if (oh > 23 || om > 59) return false;
        has_offset = true;
        offset_min = (west ? -1 : 1) * (60 * oh + om);
    }
    if (c.p != c.end) return false;

    // The calendar decides which days a month has; a clock time is below 24:00:00 and has no
    // leap second.
    if (month < 1 || day < 1) return false;
    const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                   date::day{static_cast<unsigned>(day)}};
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return false;

    const double clock_s = 3600.0 * hour + 60.0 * minute + second;
    t.year = static_cast<float>(year);
    t.month = static_cast<float>(month);
    t.day = static_cast<float>(day);
    t.hour = static_cast<float>(clock_s / 3600.0);
    t.has_offset = has_offset;
    t.offset = static_cast<float>(static_cast<double>(offset_min) / 60.0);
    return true;
}

} // namespace clearsky::detail

#include "batch/iso_time.h"

#include "batch/numbers.h"

#include <chrono>
// The library's reader of seconds sets a fraction only on the paths that use it, which g++
// cannot follow through the inlining.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <date/date.h>
#include <sstream>
#include <string>

bool parse_iso_time(std::string_view text, IsoTime &t) {
    text = trim_blanks(text);
    bool zulu = false;
    if (!text.empty() && text.back() == 'Z') {
        zulu = true;
        text.remove_suffix(1);
    }
    // The clock part follows the "T"; an offset begins at the first sign after it.
    const std::size_t clock = text.find('T');
    if (clock == std::string_view::npos) return false;
    const std::size_t sign = text.find_first_of("+-", clock);
    if (zulu && sign != std::string_view::npos) return false;
    const std::string_view hms =
        text.substr(clock, sign == std::string_view::npos ? std::string_view::npos : sign - clock);
    const bool seconds = hms.find(':') != hms.rfind(':');
    std::string format = seconds ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%dT%H:%M";
    if (sign != std::string_view::npos) format += "%Ez";

    thread_local std::istringstream in;
    in.clear();
    in.str(std::string(text));
    date::local_seconds when{};
    std::chrono::minutes offset{0};
    in >> date::parse(format, when, offset);
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return false;

    const date::local_days midnight = date::floor<date::days>(when);
    const date::year_month_day ymd{midnight};
    const double clock_s = static_cast<double>((when - midnight).count());
    t.year = static_cast<float>(static_cast<int>(ymd.year()));
    t.month = static_cast<float>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<float>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<float>(clock_s / 3600.0);
    t.has_offset = zulu || sign != std::string_view::npos;
    t.offset = static_cast<float>(static_cast<double>(offset.count()) / 60.0);
    return true;
}

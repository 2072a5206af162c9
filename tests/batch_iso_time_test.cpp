// The ISO time reader of the table program, against the date library's own parse of the same
// forms on a large table of valid and invalid times.
#include "batch/iso_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>
// The library's reader of seconds sets a fraction only on the paths that use it, which g++
// cannot follow through the inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <date/date.h>

using namespace clearsky::detail;

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The reading of a time by date::parse with "%Y-%m-%dT%H:%M[:%S][%Ez]", the seconds and offset
// parts chosen from the text, with three rules on top:
// - forms on which the library's reading is undefined are invalid without asking it: seconds
//   that do not begin with a digit (it rounds a value it never read) and a "-" not followed
//   by a digit where the offset begins (it negates the smallest number of minutes);
// - seconds are whole: a decimal point in them is invalid (the library reads ".6" as 1 s);
// - the year has no sign (a negative year is no date of the record);
// - an offset has hours 00 to 23 and minutes 00 to 59 (the library takes any two digits).
bool library_parse(std::string_view text, IsoTime &t) {
    text = trimmed(text);
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return false;
    bool zulu = false;
    if (!text.empty() && text.back() == 'Z') {
        zulu = true;
        text.remove_suffix(1);
    }
    const std::size_t clock = text.find('T');
    if (clock == std::string_view::npos) return false;
    const std::size_t sign = text.find_first_of("+-", clock);
    if (zulu && sign != std::string_view::npos) return false;
    const std::string_view hms =
        text.substr(clock, sign == std::string_view::npos ? std::string_view::npos : sign - clock);
    const std::size_t first_colon = hms.find(':');
    const bool seconds = first_colon != hms.rfind(':');
    if (seconds) {
        const std::string_view s = hms.substr(hms.find(':', first_colon + 1) + 1);
        if (s.empty() || s[0] < '0' || s[0] > '9') return false;
        if (s.find('.') != std::string_view::npos) return false;
    }
    std::string_view offset_text;
    if (sign != std::string_view::npos) {
        offset_text = text.substr(sign + 1);
        if (offset_text.empty() || offset_text[0] < '0' || offset_text[0] > '9') return false;
    }

    std::string format = seconds ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%dT%H:%M";
    if (sign != std::string_view::npos) format += "%Ez";
    std::istringstream in{std::string(text)};
    date::local_seconds when{};
    std::chrono::minutes offset{0};
    in >> date::parse(format, when, offset);
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return false;

    if (sign != std::string_view::npos) {
        // The library accepted [h]h or [h]h:mm here.
        const std::size_t colon = offset_text.find(':');
        const int oh = std::stoi(std::string(offset_text.substr(0, colon)));
        const int om = colon == std::string_view::npos
                           ? 0
                           : std::stoi(std::string(offset_text.substr(colon + 1)));
        if (oh > 23 || om > 59) return false;
    }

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

bool same_bits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both readers on `text`: the same verdict, and for a valid time the same fields to the bit.
// Returns the verdict.
bool expect_agree(const std::string &text) {
    IsoTime ours, lib;
    const bool ok = parse_iso_time(text, ours);
    const bool lib_ok = library_parse(text, lib);
    EXPECT_EQ(ok, lib_ok) << '"' << text << '"';
    if (ok && lib_ok) {
        EXPECT_TRUE(same_bits(ours.year, lib.year) && same_bits(ours.month, lib.month) &&
                    same_bits(ours.day, lib.day) && same_bits(ours.hour, lib.hour) &&
                    ours.has_offset == lib.has_offset && same_bits(ours.offset, lib.offset))
            << '"' << text << "\": " << ours.year << ' ' << ours.month << ' ' << ours.day << ' '
            << ours.hour << ' ' << ours.offset << " against " << lib.year << ' ' << lib.month << ' '
            << lib.day << ' ' << lib.hour << ' ' << lib.offset;
    }
    return ok;
}

std::string two(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// Every day 00 to 32 of every month 00 to 13 of years whose Februaries differ (1900 and 2100
// are not leap years, 2000 and 2004 are), at one clock time: exactly the days of the calendar
// are valid.
TEST(IsoTime, EveryMonthLengthAndLeapYearAgreeWithTheLibrary) {
    const int years[] = {1900, 2000, 2004, 2008, 2023, 2100, 0, 1, 9999};
    int valid = 0;
    for (int y : years)
        for (int m = 0; m <= 13; ++m)
            for (int d = 0; d <= 32; ++d) {
                char ys[8];
                std::snprintf(ys, sizeof ys, "%04d", y);
                valid += expect_agree(std::string(ys) + "-" + two(m) + "-" + two(d) + "T12:30");
            }
    // 366 days in the leap years 0, 2000, 2004 and 2008; 365 in 1, 1900, 2023, 2100 and 9999.
    EXPECT_EQ(valid, 4 * 366 + 5 * 365);
}

// Clock times, seconds and offsets crossed at one date, then every time cut short at each of
// its bytes, with one byte more at each place and with one byte left out.
TEST(IsoTime, ClockTimesOffsetsAndDamagedFormsAgreeWithTheLibrary) {
    const char *const dates[] = {"2008-06-21",  "2008-6-1",
                                 "+2008-06-21", "-0044-03-15",
                                 "8-06-21",     "20080-06-21",
                                 "2008-006-21", "2008-06-021",
                                 "2008-+6-+1",  "2008--6-21",
                                 "2008-06",     "2008-02-29",
                                 "2007-02-29",  ""};
    const char *const hours[] = {"00", "9", "09", "12", "23", "24", "99", "123", "", "+1", "-1"};
    const char *const minutes[] = {"00", "5", "59", "60", "99", "000", "", "x"};
    const char *const seconds[] = {"",    ":00", ":5", ":59", ":60",  ":99", ":005", ":00.5", ":5.",
                                   ":.5", ":.",  ":",  ":x",  "::00", ":-1", ":+1",  ":(3"};
    const char *const offsets[] = {
        "",       "Z",       "+00:00",  "-00:00", "+23:59", "-23:59", "+24:00", "-24:00",
        "+00:60", "+99:99",  "+02:00",  "-05:30", "+2",     "+02",    "-2:30",  "+0230",
        "+02:3",  "+02:",    "+02:000", "+123",   "-",      "+",      "-(3:59", "+-2",
        "-+2",    "Z+01:00", "+01:00Z", "ZZ",     "z",      " Z",     "+ 2",    "--2"};
    std::vector<std::string> cases;
    for (const char *o : offsets)
        for (const char *h : hours)
            for (const char *m : minutes)
                for (const char *s : seconds)
                    cases.push_back(std::string("2008-06-21T") + h + ":" + m + s + o);
    for (const char *d : dates)
        for (const char *o : {"", "Z", "+01:00"})
            for (const char *clock : {"T10:30", "T10:30:15", "10:30", "t10:30", " T10:30"})
                cases.push_back(std::string(d) + clock + o);
    for (const char *blank : {" ", "\t", "  \t"}) {
        cases.push_back(blank + std::string("2008-06-21T10:30Z") + blank);
        cases.push_back("2008-06-21T10:30" + std::string(blank) + "+02:00");
        cases.push_back("2008-06-21" + std::string(blank) + "T10:30");
    }
    cases.push_back("");
    cases.push_back(" ");
    cases.push_back("T");

    int valid = 0;
    for (const std::string &c : cases)
        valid += expect_agree(c);
    EXPECT_GT(valid, 500); // the table is not all invalid

    const char *const whole[] = {"2008-06-21T10:30:15+02:00", "2008-02-29T23:59:59Z",
                                 "0044-03-15T12:00-23:59",
                                 "2008-06-21T12:00:", "2008-06-21T12:00-(3:59"};
    const std::string inserted = "0:+-.TZ x";
    for (const std::string w : whole) {
        for (std::size_t at = 0; at <= w.size(); ++at) {
            expect_agree(w.substr(0, at));
            if (at < w.size()) expect_agree(w.substr(0, at) + w.substr(at + 1));
            for (char i : inserted)
                expect_agree(w.substr(0, at) + i + w.substr(at));
        }
    }
}

// The rules that differ from the library's reading, and the values of some valid times,
// worked out by hand.
TEST(IsoTime, OffsetLimitsWholeSecondsAndValues) {
    struct Case {
        const char *text;
        bool ok;
        float hour, offset;
    };
    const Case cases[] = {
        {"2008-06-21T12:00:", false, 0, 0},      // seconds missing
        {"2008-06-21T12:00-(3:59", false, 0, 0}, // no hours in the offset
        {"2008-06-21T12:00-", false, 0, 0},      // no offset after the sign
        {"2008-06-21T12:00+99:99", false, 0, 0}, // hours and minutes out of range
        {"2008-06-21T12:00+24:00", false, 0, 0}, // hours out of range
        {"2008-06-21T12:00+00:60", false, 0, 0}, // minutes out of range
        {"2008-06-21T12:00:.6", false, 0, 0},    // a fraction of a second
        {"2008-06-21T12:00:5.", false, 0, 0},    // a decimal point in the seconds
        {"2008-06-21T23:59:60Z", false, 0, 0},   // a leap second
        {"2008-06-21T24:00Z", false, 0, 0},      // the end of the day
        {"-2008-06-21T12:00", false, 0, 0},      // a sign before the year
        {"+2008-06-21T12:00", false, 0, 0},
        {"2008-06-21T12:00+23:59", true, 12, 23 + 59 / 60.0f},
        {"2008-06-21T12:00-23:59", true, 12, -(23 + 59 / 60.0f)},
        {"2008-06-21T12:00-00:00", true, 12, 0},
        {"2008-06-21T06:45:36+5", true, 6.76f, 5},
        {"2008-06-21T23:59:59-05:30", true, 23.99972222f, -5.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        IsoTime t;
        ASSERT_EQ(parse_iso_time(c.text, t), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(t.year, 2008);
        EXPECT_EQ(t.month, 6);
        EXPECT_EQ(t.day, 21);
        EXPECT_FLOAT_EQ(t.hour, c.hour);
        EXPECT_TRUE(t.has_offset);
        EXPECT_FLOAT_EQ(t.offset, c.offset);
    }
}

} // namespace

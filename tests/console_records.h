// Records that every client evaluates as the console program does: five run configurations,
// each with the table program's options and header, the console's start-up answers and the
// fields its record row asks, and records that cover the statuses, the silent defaults, the
// pressure estimate, the derived water and sun, and clock times with an offset. The tests of
// each client run the console program on the same records and compare what it printed.
#pragma once

#include "batch_support.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace console_records {

inline const std::string kContinue = "Continue?(y/n): ";

// What the console printed for one record after its last prompt.
struct ConsoleOutcome {
    enum Kind { ok, rejected, zenith_error, unreadable } kind = unreadable;
    std::string z;                     // value of the zenith line
    std::vector<std::string> values;   // the ten result values
    std::vector<std::string> messages; // rejection lines, without their line ends
};

// The value of a report line: from the 40th character up to the unit.
inline std::string value_of(const std::string &line) {
    if (line.size() < 40) return "<short line: " + line + ">";
    return line.substr(39, line.find(' ', 39) - 39);
}

// Splits the transcript after each occurrence of the last prompt of the record row, up to the
// next first prompt of the row or the next question.
inline std::vector<ConsoleOutcome> console_outcomes(const std::string &out,
                                                    const std::string &first_prompt,
                                                    const std::string &last_prompt) {
    std::vector<ConsoleOutcome> outcomes;
    for (std::size_t at = out.find(last_prompt); at != std::string::npos;
         at = out.find(last_prompt, at + 1)) {
        const std::size_t begin = at + last_prompt.size();
        const std::size_t end = std::min(out.find(first_prompt, begin), out.find(kContinue, begin));
        const std::string segment = out.substr(begin, end - begin);
        ConsoleOutcome o;
        if (segment == "Error En z\n") {
            o.kind = ConsoleOutcome::zenith_error;
        } else if (segment.rfind("\nz:", 0) == 0) {
            const std::vector<std::string> lines = lines_of(segment.substr(1));
            if (lines.size() == 11) {
                o.kind = ConsoleOutcome::ok;
                o.z = value_of(lines[0]);
                for (int i = 1; i <= 10; ++i)
                    o.values.push_back(value_of(lines[i]));
            }
        } else if (!segment.empty()) {
            o.kind = ConsoleOutcome::rejected;
            o.messages = lines_of(segment);
        }
        outcomes.push_back(o);
    }
    return outcomes;
}

// The status that the table program gives a record for the console's rejection lines: each
// cause in words with its value; the humidity line names no cause.
inline std::string rejected_status(const std::vector<std::string> &messages,
                                   const std::string &beta) {
    std::string status = "rejected: ";
    auto add = [&](const std::string &words) {
        if (status.size() > 10) status += "; ";
        status += words;
    };
    for (const std::string &m : messages) {
        if (m == "beta<0") {
            add("beta " + shown(beta) + " below 0");
        } else if (m.rfind("iwater==0 ", 0) == 0) {
            add("w " + m.substr(m.rfind(' ') + 1) + " typed below 0");
        } else if (m.rfind("t= ", 0) == 0) {
            add("t " + m.substr(3) + " outside -70 to 70");
        } else if (m.rfind("w= ", 0) == 0) {
            add("w " + m.substr(3) + " outside 0 to 10");
        } else if (m.rfind("rh= ", 0) != 0) {
            add("<unknown console line " + m + ">");
        }
    }
    return status;
}

struct Record {
    std::vector<std::string> cells; // the batch row, in the order of the columns
    std::string expect; // what the status must begin with, known from the sun and the rules
    std::map<std::string, std::string> console = {}; // answers of fields that no column names
};

struct Config {
    const char *name;
    std::vector<std::string> args;            // options of the table program
    std::string startup;                      // the console's run-configuration answers
    std::vector<std::string> asked;           // the fields that the console's record row asks
    std::vector<std::string> columns;         // the batch input's header
    std::map<std::string, std::string> fixed; // console answers of fields without a column
    std::vector<Record> records;
};

inline const std::vector<std::string> kZenithRowWater = {"z",    "uo",   "beta", "alfa1", "alfa2",
                                                         "pi01", "pi02", "w",    "p",     "rog"};
inline const std::vector<std::string> kZenithRowHumidity = {
    "z", "uo", "beta", "alfa1", "alfa2", "pi01", "pi02", "t", "rh", "p", "rog"};
inline const std::vector<std::string> kDateRowWater = {"year", "month", "day",   "hour", "uo",
                                                       "beta", "alfa1", "alfa2", "pi01", "pi02",
                                                       "w",    "p",     "rog"};
inline const std::vector<std::string> kDateRowHumidity = {"year", "month", "day",   "hour", "uo",
                                                          "beta", "alfa1", "alfa2", "pi01", "pi02",
                                                          "t",    "rh",    "p",     "rog"};

inline const std::map<std::string, std::string> kAerosolDefaults = {
    {"alfa1", "1.3"}, {"alfa2", "1.3"}, {"pi01", "0.95"}, {"pi02", "0.9"}};

inline std::map<std::string, std::string> with(std::map<std::string, std::string> base,
                                               const std::map<std::string, std::string> &more) {
    for (const auto &kv : more)
        base[kv.first] = kv.second;
    return base;
}

inline std::vector<Config> configs() {
    return {
        {"typed zenith, water and pressure",
         {"--no2", "0.0003"},
         "0\n0\n0\n0\n0\n0.0003\n",
         kZenithRowWater,
         kZenithRowWater,
         {},
         {
             {{"30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013.25", "0.2"}, "ok"},
             // ozone, turbidity, aerosol, pressure and albedo all outside their ranges
             {{"60", "0.6", "2", "-1.5", "3", "1.01", "-0.1", "0.5", "1200", "1.2"}, "ok"},
             {{"0", "0.25", "0", "-1", "-0.5", "0", "1", "0", "1100", "0"}, "ok"},
             // a pressure below 100 hPa is estimated from the site
             {{"90", "0.59", "0.3", "2.5", "0", "0.9", "0.85", "10", "50", "-0.1"}, "ok"},
             {{"91", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"},
              "sun below horizon"},
             {{"-0.5", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"},
              "zenith out of range"},
             {{"30", "0.3", "-0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"},
              "rejected: beta -0.100000 below 0"},
             {{"30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "-1", "1013", "0.2"},
              "rejected: w -1.000000 typed below 0; w -1.000000 outside 0 to 10"},
             {{"30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "10.5", "1013", "0.2"},
              "rejected: w 10.500000 outside 0 to 10"},
             {{"45", "0.28", "0.05", "0.5", "1.8", "0.99", "0.7", "3.2", "850", "0.15"}, "ok"},
         }},
        {"typed zenith, water from t and rh, estimated pressure",
         {"--set", "uo=0.32", "--set", "rog=0.25"},
         "0\n1\n0\n0\n0\n0.0002\n",
         kZenithRowHumidity,
         {"rh", "z", "t", "beta"},
         with(kAerosolDefaults, {{"uo", "0.32"}, {"p", "0"}, {"rog", "0.25"}}),
         {
             {{"50", "30", "15", "0.1"}, "ok"},
             {{"10", "20", "80", "0.1"}, "rejected: t 80.000000 outside -70 to 70"},
             {{"50", "20", "-70", "0.1"}, "rejected: t -70.000000 outside -70 to 70"},
             {{"50", "20", "70", "0.1"}, "rejected: w 23."},  // about 23.8 cm of water
             {{"100", "20", "45", "0.1"}, "rejected: w 14."}, // about 14.9 cm of water
             {{"100", "85", "0", "0.2"}, "ok"},
             {{"0", "30", "20", "0.1"}, "ok"},
             // the humidity line of the console is no cause of its own
             {{"150", "30", "20", "-0.1"}, "rejected: beta -0.100000 below 0"},
             {{"60", "89.5", "25", "1.5"}, "ok"},
         }},
        {"date and local time, water from t and rh, typed pressure",
         {"--latitude", "37.1", "--longitude", "-2.4", "--elevation", "0.5", "--zone", "1", "--set",
          "rog=0.25"},
         "1\n0\n37.1\n-2.4\n0.5\n1\n1\n0\n0\n0\n0.0002\n",
         kDateRowHumidity,
         {"year", "month", "day", "hour", "uo", "beta", "t", "rh", "p"},
         with(kAerosolDefaults, {{"rog", "0.25"}}),
         {
             {{"2008", "6", "21", "12.5", "0.3", "0.1", "25", "40", "1013"}, "ok"},
             {{"2008", "6", "21", "0.5", "0.3", "0.1", "18", "70", "1010"}, "sun below horizon"},
             {{"2008", "12", "31", "23.75", "0.3", "0.1", "5", "80", "1020"}, "sun below horizon"},
             {{"2008", "1", "1", "0.25", "0.3", "0.1", "5", "80", "99.9"}, "sun below horizon"},
             {{"-1", "3", "20", "9", "0.35", "0.2", "12", "55", "1200"}, "ok"},
             {{"2010", "9", "15", "16.25", "0.3", "0.3", "22", "45", "1005"}, "ok"},
             {{"2008", "6", "21", "10", "0.3", "0.1", "80", "10", "1013"},
              "rejected: t 80.000000 outside -70 to 70"},
             {{"2008", "6", "21", "8", "0.3", "0.1", "20", "50", "1013"}, "ok"},
         }},
        {"date and universal time, typed water, estimated pressure",
         {"--utc", "--latitude", "-33.9", "--longitude", "18.4", "--elevation", "0.05"},
         "1\n1\n-33.9\n18.4\n0.05\n0\n0\n0\n0\n0\n0.0002\n",
         kDateRowWater,
         {"day", "month", "year", "hour", "beta", "w", "alfa1"},
         {{"uo", "0.3"},
          {"alfa2", "1.3"},
          {"pi01", "0.95"},
          {"pi02", "0.9"},
          {"p", "0"},
          {"rog", "0.2"}},
         {
             {{"21", "12", "2008", "10", "0.08", "2.1", "1.1"}, "ok"},
             {{"21", "6", "2008", "10", "0.08", "1.2", "1.5"}, "ok"},
             {{"1", "1", "2000", "12", "0.05", "0.8", "1.3"}, "ok"},
             {{"15", "3", "2012", "5.5", "0.12", "1.8", "0.9"}, "ok"}, // just after sunrise
             {{"15", "3", "2012", "18.25", "0.12", "1.8", "0.9"}, "sun below horizon"},
             {{"15", "3", "2012", "20", "0.12", "1.8", "0.9"}, "sun below horizon"},
             {{"15", "3", "2012", "25", "0.12", "1.8", "0.9"}, "sun below horizon"},
             {{"15", "3", "2012", "12", "-0.1", "1.8", "0.9"}, "rejected: beta -0.100000 below 0"},
             {{"16", "3", "2012", "11", "0.12", "1.8", "0.9"}, "ok"},
         }},
        // The offset of each time names its zone; the run's --zone does not apply to it.
        {"ISO times with an offset, typed water and pressure",
         {"--latitude", "52.5", "--longitude", "13.4", "--elevation", "0.03", "--zone", "-4"},
         "1\n0\n52.5\n13.4\n0.03\n2\n0\n0\n0\n0\n0.0002\n",
         kDateRowWater,
         {"time", "beta", "w", "p"},
         with(kAerosolDefaults, {{"uo", "0.3"}, {"rog", "0.2"}}),
         {
             {{"2008-06-21T10:30+02:00", "0.1", "1.5", "1013"},
              "ok",
              {{"year", "2008"}, {"month", "6"}, {"day", "21"}, {"hour", "10.5"}}},
             {{"2008-06-21T23:45:30+02:00", "0.1", "1.5", "1013"},
              "sun below horizon",
              {{"year", "2008"}, {"month", "6"}, {"day", "21"}, {"hour", "23.758333333333333"}}},
             {{"2008-03-01T01:05+02:00", "0.2", "0.9", "990"},
              "sun below horizon",
              {{"year", "2008"}, {"month", "3"}, {"day", "1"}, {"hour", "1.0833333333333333"}}},
             {{"2009-12-31T13:00:00+02:00", "0.05", "0.7", "1025"},
              "ok",
              {{"year", "2009"}, {"month", "12"}, {"day", "31"}, {"hour", "13"}}},
         }},
    };
}

// The answer that the console gets for `field` in record `r`.
inline std::string answer(const Config &c, const Record &r, const std::string &field) {
    const int col = column_of(c.columns, field);
    if (col >= 0) return r.cells[static_cast<std::size_t>(col)];
    if (r.console.count(field)) return r.console.at(field);
    if (c.fixed.count(field)) return c.fixed.at(field);
    return "<no answer for " + field + ">";
}

// The console's answers for the records of `c`: the start-up, then each record, followed by
// the question's answer unless `rejected(i)` says that the console rejects record i and so
// asks it again at once.
template <class Rejected> std::string console_answers(const Config &c, Rejected rejected) {
    std::string answers = c.startup + "y\n";
    for (std::size_t i = 0; i < c.records.size(); ++i) {
        for (const std::string &field : c.asked)
            answers += answer(c, c.records[i], field) + " ";
        answers += "\n";
        if (!rejected(i)) answers += i + 1 < c.records.size() ? "y\n" : "n\n";
    }
    return answers;
}

// What the console printed for each record of `c`, from its transcript `out`.
inline std::vector<ConsoleOutcome> console_outcomes(const Config &c, const std::string &out) {
    const std::string first_prompt =
        c.asked[0] == "z" ? "Sun's Zenith Angle [deg.]: " : "Year 4-Digit Integer [e.g.2003]: ";
    return console_outcomes(out, first_prompt, "Regional Ground Albedo: ");
}

} // namespace console_records

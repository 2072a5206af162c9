// The program under faults of its surroundings and under answers that are not plain numbers.
// Whatever happens it shows every report on the console, says once on standard error for each
// report that could not be kept, goes on with the next question, ends with status 0, and never
// loses or cuts a results block that is already in the file.

// With the sanitizers g++ 12 cannot follow libstdc++'s regex automaton through its inlining and
// warns of a std::function (of <functional>, which gtest includes first) that it takes for
// uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Start-up answers of row 8: zenith and water per record, everything else fixed at start-up.
const std::string kSetup8 = "0\n0\n1\n1\n1.3\n1.3\n0.95\n0.9\n1\n0.2\n0.0002\n1013.25\n";
const std::string kRecord8 = "30 0.3 0.1 1.5\n";

// Answers of a row-8 run with `records` records, all reported.
std::string row8_run(int records) {
    std::string s = kSetup8;
    for (int i = 0; i < records; ++i)
        s += "y\n" + kRecord8;
    return s + "n\n";
}

bool ends_with(const std::string &s, const std::string &end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A run ends after a question, or after the messages of a rejected record that its answers
// can no longer change (the input has ended or holds no number).
bool ended_normally(const ProgramRun &r) {
    static const std::regex rejected([] {
        // Each rejection line with its values as non-blank words.
        std::string lines;
        for (const char *format :
             {kBetaBelowZero, kTypedWaterBelowZero, kHumidity, kTemperature, kWater}) {
            const std::string line = with_values(format, {"\\S+", "\\S+"});
            lines += (lines.empty() ? "" : "|") + line.substr(0, line.size() - 1);
        }
        // and the line of a beta that is not a number
        return "(" + lines + "|beta= \\S+)\n$";
    }());
    const std::string tail = r.out.substr(r.out.size() < 200 ? 0 : r.out.size() - 200);
    return r.status == 0 && (ends_with(r.out, kContinue) || ends_with(r.out, kContinuar) ||
                             std::regex_search(tail, rejected));
}

// Standard error holds nothing but lines that tell of an answer that was not a number (the
// answers of a run whose switches ask more or fewer values than were given fall out of step).
bool only_not_a_number_lines(const std::string &err) {
    static const std::regex lines(
        "(clearsky: [a-z0-9]+: \"[^\"\n]*\" is not a number; [a-z0-9]+ and the values asked "
        "after it keep the values they had\n)*");
    return std::regex_match(err, lines);
}

// The run went through `records` reports although none could be kept: each shows its ten
// lines on the console, each failed block gets one message naming the file and the cause, and
// the run ends normally after the last question.
void expect_reports_without_file(const ProgramRun &r, int records, const std::string &reason) {
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, kZenithLine), records);
    for (const char *label : kLabels)
        EXPECT_EQ(count(r.out, label), records) << label;
    EXPECT_TRUE(ends_with(r.out, kContinue)) << r.out.substr(r.out.size() - 100);
    const std::vector<std::string> messages = lines_of(r.err);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(records)) << r.err;
    for (const std::string &m : messages) {
        EXPECT_NE(m.find(kResultsFile), std::string::npos) << m;
        EXPECT_NE(m.find(reason), std::string::npos) << m;
    }
}

void expect_reports_without_file(const ProgramRun &r, int records, int cause) {
    expect_reports_without_file(r, records, std::strerror(cause));
}

// ------------------------------------------------------------- results file cannot be kept

TEST(UnwritableResultsFile, ReportStaysOnTheConsoleWithOneMessagePerBlock) {
    struct Fault {
        const char *name;
        int cause;
        void (*make)(const std::string &file);
    };
    const Fault faults[] = {
        {"a directory where the file should be", EISDIR,
         [](const std::string &file) { ASSERT_EQ(mkdir(file.c_str(), 0755), 0); }},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        const std::string dir = make_temp_dir();
        f.make(dir + "/" + kResultsFile);
        ProgramRun r = run_clearsky(row8_run(3), dir);
        expect_reports_without_file(r, 3, f.cause);
    }
}

// The results file is the program's own, in the working directory: a symbolic link at its
// name is not followed, whether it leads to a device, to another file or nowhere. Each report
// stays on the console with one message, and what the link leads to is left as it was.
TEST(UnwritableResultsFile, ASymbolicLinkAtTheNameIsNotFollowed) {
    struct Link {
        const char *name;
        const char *target; // relative to the working directory
        bool target_exists;
    };
    for (const Link &l :
         {Link{"to a full device", "/dev/full", true}, Link{"to another file", "other.txt", true},
          Link{"leading nowhere", "nowhere.txt", false}}) {
        SCOPED_TRACE(l.name);
        const std::string dir = make_temp_dir();
        if (l.target_exists && l.target[0] != '/') write_file(dir + "/" + l.target, "mine\n");
        const std::string file = dir + "/" + kResultsFile;
        ASSERT_EQ(symlink(l.target, file.c_str()), 0);
        ProgramRun r = run_clearsky(row8_run(2), dir);
        expect_reports_without_file(r, 2, "it is a symbolic link, which is not followed");
        struct stat st {};
        ASSERT_EQ(lstat(file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        if (l.target[0] != '/') {
            const std::string target = dir + "/" + l.target;
            EXPECT_EQ(access(target.c_str(), F_OK) == 0, l.target_exists);
            if (l.target_exists) {
                EXPECT_EQ(read_file(target), "mine\n");
            }
        }
    }
}

TEST(UnwritableResultsFile, ReadOnlyDirectory) {
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root, whom permission bits do not stop from writing";
    const std::string dir = make_temp_dir();
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    ProgramRun r = run_clearsky(row8_run(2), dir);
    expect_reports_without_file(r, 2, EACCES);
    EXPECT_FALSE(r.results_exists);
}

// A file that can grow by one and a half blocks, as on a disk about to be full: the first block
// is appended whole, the next two do not fit and leave nothing of themselves behind, and every
// block written before the run is kept byte for byte.
TEST(UnwritableResultsFile, BlockThatDoesNotFitLeavesTheEarlierBlocksIntact) {
    const std::string dir = make_temp_dir();
    {
        ProgramRun earlier = run_clearsky(row8_run(8), dir);
        earlier.dir.clear(); // the directory is needed for the second run
        ASSERT_EQ(count(earlier.results, kCalculated), 8);
    }
    const std::string before = read_file(dir + "/" + kResultsFile);
    const std::size_t block = before.size() / 8;
    ProgramRun r = run_program(CLEARSKY_BIN, {}, row8_run(3), dir, 30,
                               static_cast<long long>(before.size() + block + block / 2));

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, kLabels[9]), 3);
    EXPECT_TRUE(ends_with(r.out, kContinue));
    const std::vector<std::string> messages = lines_of(r.err);
    ASSERT_EQ(messages.size(), 2u) << r.err;
    for (const std::string &m : messages)
        EXPECT_NE(m.find(std::strerror(EFBIG)), std::string::npos) << m;

    ASSERT_EQ(r.results.substr(0, before.size()), before);
    const std::string added = r.results.substr(before.size());
    EXPECT_EQ(count(added, kCalculated), 1);
    EXPECT_EQ(added.rfind(kLabels[0], 0), 0u);
    EXPECT_TRUE(ends_with(added, "\n" + std::string(57, '*') + "\n"));
    EXPECT_EQ(lines_of(added).size(), 24u);
}

// ----------------------------------------------------------------------- unusual answers

// Every numeric answer of a run, at start-up and in a record, in turn replaced by a value that
// scanf reads but that no range was written for, or one that lies far outside every range.
TEST(UnusualAnswers, AnyFieldMayHoldNanInfinityHugeOrNegativeZero) {
    struct Scenario {
        const char *name;
        std::vector<std::string> setup;
        std::vector<std::string> record;
    };
    const Scenario scenarios[] = {
        {"every value per record",
         {"0", "0", "0", "0", "0", "0.0002"},
         {"30", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "1.5", "1013", "0.2"}},
        {"pressure, aerosol and albedo at start-up",
         {"0", "0", "1", "1", "1.3", "1.3", "0.95", "0.9", "1", "0.2", "0.0002", "1013.25"},
         {"30", "0.3", "0.1", "1.5"}},
        {"date and site, humidity, fixed aerosol and albedo",
         {"1", "0", "40", "-105.2", "1.6", "-7", "1", "0", "1", "1.3", "1.3", "0.95", "0.9", "1",
          "0.2", "0.0002"},
         {"2008", "6", "21", "9", "0.3", "0.1", "20", "40", "1013"}},
        {"date in universal time, everything per record",
         {"1", "1", "40", "-105.2", "1.6", "-7", "1", "0", "0", "0", "0.0002"},
         {"2008", "3", "21", "10", "0.3", "0.1", "1.3", "1.3", "0.95", "0.9", "20", "40", "1013",
          "0.2"}},
    };
    const char *const values[] = {"nan", "inf", "-inf", "1e40", "-0", "0x1p3"};
    for (const Scenario &s : scenarios) {
        const std::size_t fields = s.setup.size() + s.record.size();
        for (std::size_t at = 0; at < fields; ++at) {
            for (const char *v : values) {
                std::vector<std::string> first = s.setup;
                first.insert(first.end(), s.record.begin(), s.record.end());
                first[at] = v;
                std::string answers;
                for (std::size_t i = 0; i < first.size(); ++i)
                    answers += first[i] + (i + 1 == s.setup.size() ? "\ny\n" : "\n");
                answers += "y\n";
                for (const std::string &x : s.record)
                    answers += x + "\n";
                answers += "n\n";

                ProgramRun r = run_clearsky(answers);
                const std::string where =
                    std::string(s.name) + ", answer " + std::to_string(at + 1) + " = " + v;
                EXPECT_TRUE(ended_normally(r)) << where << "\n" << r.out;
                EXPECT_TRUE(only_not_a_number_lines(r.err)) << where << "\n" << r.err;
                EXPECT_EQ(count(r.results, kCalculated), count(r.out, kZenithLine)) << where;
            }
        }
    }
}

TEST(UnusualAnswers, LinesOfAHundredThousandCharacters) {
    const std::size_t n = 100000;
    struct Case {
        const char *name;
        std::string answers;
        std::string err;
    };
    const Case cases[] = {
        {"digits as the first switch", std::string(n, '1') + "\n" + kSetup8 + "y\nn\n", ""},
        {"digits as the zenith angle", kSetup8 + "y\n" + std::string(n, '9') + " 0.3 0.1 1.5\nn\n",
         ""},
        {"a number with that many decimals",
         kSetup8 + "y\n0." + std::string(n, '0') + "1 0.3 0.1 1.5\nn\n", ""},
        {"letters as an answer", kSetup8 + "y\n" + std::string(n, 'x') + "\ny\n" + kRecord8 + "n\n",
         "clearsky: z: \"" + std::string(32, 'x') +
             "...\" is not a number; z and the values asked after it keep the values they had\n"},
        {"blanks before an answer", kSetup8 + "y\n" + std::string(n, ' ') + kRecord8 + "n\n", ""},
        {"the rest of the line after yes",
         kSetup8 + "y" + std::string(n, 'y') + "\n" + kRecord8 + "y\n" + kRecord8 + "n\n",
         "clearsky: z: \"" + std::string(32, 'y') +
             "...\" is not a number; z and the values asked after it keep the values they had\n"},
    };
    for (const Case &c : cases) {
        ProgramRun r = run_clearsky(c.answers);
        EXPECT_TRUE(ended_normally(r)) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

struct MeasuredRun {
    int status = -1;
    int reports = 0;    // result blocks shown on the console
    long peak_kib = -1; // the program's peak resident memory [KiB]
};

// Runs the program on `answers` through a pipe and, while it waits for the final answer `last`,
// reads the peak resident memory of its own image (VmHWM, counted from the program's start).
// The maximum that wait4 reports would also count the pages of this test process that the
// child held between fork and exec, which depend on what the test itself holds.
MeasuredRun run_measured(const std::string &answers, const std::string &last,
                         const std::string &dir) {
    MeasuredRun m;
    const std::string out_path = dir + "/transcript";
    int to_prog[2];
    if (pipe(to_prog) != 0) return m;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(to_prog[0], 0);
        dup2(out, 1);
        close(to_prog[1]);
        alarm(300);
        execl(CLEARSKY_BIN, CLEARSKY_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to_prog[0]);
    for (std::size_t at = 0; at < answers.size();) {
        const ssize_t n = write(to_prog[1], answers.data() + at, answers.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    // Every answer is taken from the pipe and the program sleeps: it waits for the last one.
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    for (int tries = 0; tries < 30000; ++tries) {
        int unread = 0;
        const std::string st = read_file(stat_path);
        const std::size_t paren = st.rfind(')');
        if (ioctl(to_prog[1], FIONREAD, &unread) == 0 && unread == 0 &&
            paren != std::string::npos && st.compare(paren + 1, 3, " S ") == 0) {
            std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmHWM:", 0) == 0) m.peak_kib = std::stol(line.substr(6));
            break;
        }
        usleep(1000);
    }
    if (write(to_prog[1], last.data(), last.size()) != static_cast<ssize_t>(last.size()))
        m.peak_kib = -1;
    close(to_prog[1]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    m.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    m.reports = count(read_file(out_path), kLabels[9]);
    return m;
}

// Nothing is kept from one record to the next but the record itself: a run of 100,000 records
// needs no more memory than one of 1,000.
TEST(UnusualAnswers, MemoryStaysFlatOverAHundredThousandRecords) {
    const int records[2] = {1000, 100000};
    long peak[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::string dir = make_temp_dir();
        // The blocks go to the null device so that the test does not fill the disk.
        ASSERT_EQ(symlink("/dev/null", (dir + "/" + kResultsFile).c_str()), 0);
        std::string answers = kSetup8;
        for (int k = 0; k < records[i]; ++k)
            answers += "y\n" + kRecord8;
        const MeasuredRun m = run_measured(answers, "n\n", dir);
        remove_tree(dir);
        ASSERT_EQ(m.status, 0);
        ASSERT_EQ(m.reports, records[i]);
        ASSERT_GT(m.peak_kib, 0);
        peak[i] = m.peak_kib;
    }
    EXPECT_LE(peak[1], peak[0] + 1024)
        << "peak resident memory [KiB]: " << peak[0] << " for " << records[0] << " records, "
        << peak[1] << " for " << records[1];
}

} // namespace

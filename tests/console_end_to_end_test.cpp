// The console program run as a user runs it: answers on standard input, in a fresh working
// directory; the whole transcript and the results file are compared.

// With the sanitizers g++ 12 cannot follow libstdc++'s regex automaton through its inlining and
// warns of a std::function (of <functional>, which gtest includes first) that it takes for
// uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <regex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// With every switch at 0 the start-up asks only the five switches and kUn; pressure, aerosol and
// albedo values are then asked in each record, which is why kRow1 has ten prompts where kRow8 has
// four.
const std::string kConfig0 = joined({kIdata, kIwater, kIpress, kIaer, kIalbdo, kUn});
// Row 8 (zenith typed, water typed, pressure and aerosol and albedo at start-up).
const std::string kRow8 = record_prompts(8, {"z", "uo", "beta", "w"});
// The order of the names is the order in which the program prompts, so the answers of a record
// must be typed in this order: w comes after the aerosol values, and rog last.
const std::string kRow1 =
    record_prompts(1, {"z", "uo", "beta", "alfa1", "alfa2", "pi01", "pi02", "w", "p", "rog"});
// Start-up answers of a run with every switch 1 but idata (row 8 per record).
const std::string kAnswers8 = "0\n0\n1\n1\n1.3\n1.3\n0.95\n0.9\n1\n0.2\n0.0002\n1013.25\n";
// The order matters, as the transcript is compared as a whole. The values that iaer and ialbdo
// call for follow their switch directly, while the pressure that ipress calls for is asked at the
// very end, after kUn.
const std::string kConfig8 = joined({kIdata, kIwater, kIpress, kIaer, kRunAlfa1, kRunAlfa2,
                                     kRunPi01, kRunPi02, kIalbdo, kRunRog, kUn, kRunP});

// The ten result lines with every value shown as "V"; the values belong to the model.
std::string report_shape() {
    // Must stay in step with mask_values: that function turns real report lines into this text, so
    // both have to use the same placeholder "V".
    return report_lines(std::vector<std::string>(10, "V"));
}

// Replaces each "%f"-shaped value that follows a result label by "V".
std::string mask_values(const std::string &text) {
    // Built once, on the first call, from kLabels. Each label is cut before its colon and joined
    // with "|"; the text goes into the pattern unescaped, so a label must not contain characters
    // special to a regular expression.
    static const std::regex value([] {
        std::string labels;
        for (const char *label : kLabels) {
            const std::string l = label;
            labels += (labels.empty() ? "" : "|") + l.substr(0, l.find(':'));
        }
        // Group 1 keeps the label and its blanks, so spacing is still compared. Exactly six
        // decimals are taken: "1.234567" becomes "V", but "1.2345678" becomes "V8" and fails the
        // comparison. Because inf and nan are masked too, a masked transcript says nothing about
        // the values themselves.
        return "((?:" + labels + "): +)(-?(?:[0-9]+\\.[0-9]{6}|inf|nan))";
    }());
    return std::regex_replace(text, value, "$1V");
}

// The value is given as the text expected on the console, six decimals included. The tests compare
// it digit for digit, since mask_values replaces only values behind the labels of kLabels.
std::string zenith_line(const char *value) {
    return kZenithLine + std::string(value) + "\n";
}

TEST(ConsoleRun, WholeTranscriptOfOneRecord) {
    ProgramRun r = run_clearsky("0\n0\n0\n0\n0\n0.0002\ny\n"
                                "30\n0.3\n0.1\n1.3\n1.3\n0.95\n0.9\n1.5\n1013.25\n0.2\nn\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(mask_values(r.out), kConfig0 + kContinuar + kRow1 + zenith_line("30.000000") +
                                      report_shape() + kContinue);
}

// --help and --version answer on standard output without a dialogue or a results file; any
// other argument is refused with a message and status 2, before anything is asked.
TEST(ConsoleRun, HelpVersionAndOtherArguments) {
    const std::string refused = "clearsky takes no arguments: every value is asked at the "
                                "console. Try 'clearsky --help'.\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_start; // the start of standard output
        std::string err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: clearsky [< answers-file]\n", ""},
        {{"-h"}, 0, "Usage: clearsky [< answers-file]\n", ""},
        {{"--version"}, 0, std::string("clearsky ") + CLEARSKY_VERSION_TEXT + "\n", ""},
        {{"--bogus"}, 2, "", "clearsky: unknown option '--bogus'\n" + refused},
        {{"answers.txt"}, 2, "", "clearsky: unexpected argument 'answers.txt'\n" + refused},
        {{"--version", "x"}, 2, "", "clearsky: unexpected argument 'x'\n" + refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Answers that a dialogue would take: none of them is read.
        ProgramRun r = run_program(CLEARSKY_BIN, c.args, "0\n0\n0\n0\n0\n0.0002\nn\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start);
        if (c.out_start.empty() || c.args[0] == "--version") {
            EXPECT_EQ(r.out, c.out_start);
        }
        EXPECT_FALSE(r.results_exists);
    }
}

TEST(ConsoleRun, StartUpPressurePromptComesLastAndRowEightFollows) {
    // The four answers of the record stand on one line here: blanks separate answers as line ends
    // do, and each prompt is still shown.
    ProgramRun r = run_clearsky(kAnswers8 + "y\n45 0.3 0.1 1.5\nn\n");
    EXPECT_EQ(mask_values(r.out), kConfig8 + kContinuar + kRow8 + zenith_line("45.000000") +
                                      report_shape() + kContinue);
}

TEST(ConsoleRun, QuestionsContinueOnlyOnYes) {
    struct Case {
        const char *first;
        const char *second;
        int records;
    };
    // Only the first letter decides, in either case: "yes" goes on, while "nope", an empty line
    // and the end of input stop the run.
    const Case cases[] = {
        {"y\n", "n\n", 1}, {"Y\n", "n\n", 1},      {"y\n", "y\n", 2}, {"y\n", "Y\n", 2},
        {"n\n", "", 0},    {"\n", "", 0},          {"", "", 0},       {"y\n", "\n", 1},
        {"y\n", "", 1},    {"yes\n", "nope\n", 1}, {"N\n", "", 0},
    };
    for (const Case &c : cases) {
        std::string input = kAnswers8 + c.first;
        // The second record is appended in every such case, whether or not it is wanted. After "n"
        // it stays unread. With an empty `second` its "20" becomes the answer to the question,
        // which is not a yes, so one record is counted. After "y" it is read and the last "n" ends
        // the run at two.
        if (c.first[0] == 'y' || c.first[0] == 'Y')
            input += "20 0.3 0.1 1.5\n" + std::string(c.second) + "20 0.3 0.1 1.5\nn\n";
        ProgramRun r = run_clearsky(input);
        EXPECT_EQ(r.status, 0) << c.first << c.second;
        EXPECT_EQ(count(r.out, kZenithLine), c.records) << c.first << "|" << c.second;
        EXPECT_EQ(r.results_exists, c.records > 0);
        EXPECT_EQ(count(r.results, kCalculated), c.records);
    }
}

TEST(ConsoleRun, ZenithOutsideZeroToNinetyIsReportedAndSkipped) {
    ProgramRun r = run_clearsky(kAnswers8 + "y\n91 0.3 0.1 1.5\ny\n-0.5 0.3 0.1 1.5\nn\n");
    // Nothing needs masking, since no values are shown: the error line takes the place of the
    // zenith line and the report, and the question to continue follows as usual.
    EXPECT_EQ(r.out, kConfig8 + kContinuar + kRow8 + kZenithError + kContinue + kRow8 +
                         kZenithError + kContinue);
    EXPECT_FALSE(r.results_exists);

    // Both limits belong to the range: 90 and 0 are each reported and written to the results file.
    ProgramRun at90 = run_clearsky(kAnswers8 + "y\n90 0.3 0.1 1.5\ny\n0 0.3 0.1 1.5\nn\n");
    EXPECT_EQ(mask_values(at90.out), kConfig8 + kContinuar + kRow8 + zenith_line("90.000000") +
                                         report_shape() + kContinue + kRow8 +
                                         zenith_line("0.000000") + report_shape() + kContinue);
    EXPECT_EQ(count(at90.results, kCalculated), 2);
}

TEST(ConsoleRun, RejectedRecordIsAskedAgainInFull) {
    // No "y" stands between the two records, because a rejected record goes straight back to its
    // prompts without the question to continue.
    ProgramRun r = run_clearsky(kAnswers8 + "y\n30 0.3 0.1 -1\n30 0.3 0.1 1.5\nn\n");
    EXPECT_EQ(mask_values(r.out), kConfig8 + kContinuar + kRow8 +
                                      with_values(kTypedWaterBelowZero, {"0.000000", "-1.000000"}) +
                                      with_values(kHumidity, {"0.000000"}) +
                                      with_values(kWater, {"-1.000000"}) + kRow8 +
                                      zenith_line("30.000000") + report_shape() + kContinue);
    EXPECT_EQ(count(r.results, kCalculated), 1);
}

// A rejected record whose answers can no longer change would be asked for ever: the run ends
// after the messages instead.
TEST(ConsoleRun, RejectedRecordThatCannotChangeEndsTheRun) {
    const std::string messages = kBetaBelowZero + with_values(kHumidity, {"0.000000"});
    // Input ends after the rejected record. The second round of prompts gets no answers, beta
    // stays at -0.1 and the same messages come again; that repetition ends the run, so exactly two
    // rounds are expected.
    ProgramRun at_end = run_clearsky(kAnswers8 + "y\n30 0.3 -0.1 1.5\n");
    EXPECT_EQ(at_end.status, 0);
    EXPECT_EQ(at_end.out, kConfig8 + kContinuar + kRow8 + messages + kRow8 + messages);
    EXPECT_FALSE(at_end.results_exists);

    // "abc" cannot be read as a number, so the record stays as it was. The numbers on the next
    // line must not be taken as answers either: they would replace the negative beta and the
    // record would be reported.
    ProgramRun letters = run_clearsky(kAnswers8 + "y\n30 0.3 -0.1 1.5\nabc\n1 2 3\n");
    EXPECT_EQ(letters.status, 0);
    EXPECT_EQ(letters.out, kConfig8 + kContinuar + kRow8 + messages + kRow8 + messages);
}

TEST(ConsoleRun, AnswersOfLettersLeaveTheRecordAsItWas) {
    // The first record is read; the second is all letters, so it repeats the first.
    ProgramRun r = run_clearsky(kAnswers8 + "y\n30 0.3 0.1 1.5\ny\nthirty\nn\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(mask_values(r.out), kConfig8 + kContinuar + kRow8 + zenith_line("30.000000") +
                                      report_shape() + kContinue + kRow8 +
                                      zenith_line("30.000000") + report_shape() + kContinue);
    // Both reports show the same values.
    const std::size_t first = r.out.find(kLabels[0]);
    // The masked comparison above cannot show that the values are equal, so the first and last
    // reports are cut out of the raw transcript. The length is measured on the first, up to the
    // question that follows it.
    const std::size_t second = r.out.rfind(kLabels[0]);
    const std::size_t length = r.out.find(kContinue, first) - first;
    EXPECT_EQ(r.out.substr(first, length), r.out.substr(second, length));
}

// ---------------------------------------------------------------- the results file

// Checks one block of 24 lines: the ten result lines as on the console, then the credits.
void expect_block(const std::vector<std::string> &lines, std::size_t at,
                  const std::string &console) {
    // Guards the indexing below, which reaches lines[at + 23]. A failure leaves only this
    // function; the calling test goes on.
    ASSERT_GE(lines.size(), at + 24);
    const std::vector<std::string> shown = lines_of(console);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(lines[at + i].rfind(kLabels[i], 0), 0u) << lines[at + i];
        EXPECT_NE(std::find(shown.begin(), shown.end(), lines[at + i]), shown.end())
            << lines[at + i];
    }
    // Numbers the lines after the results from 1: c(1) is lines[at + 10] and c(14) is lines[at +
    // 23], the last of the block.
    const auto &c = [&](int k) -> const std::string & { return lines[at + 9 + k]; };
    EXPECT_EQ(c(1), "");
    EXPECT_EQ(c(2), "");
    // The time has the layout of ctime: a day below 10 is padded with a blank, and seconds may
    // reach 60 for a leap second.
    EXPECT_TRUE(std::regex_match(c(3), std::regex("\t" + std::string(kCalculated) +
                                                  "(Mon|Tue|Wed|Thu|Fri|Sat|"
                                                  "Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|"
                                                  "Oct|Nov|Dec) [ 123][0-9] [0-2][0-9]:[0-5]"
                                                  "[0-9]:[0-6][0-9] [0-9]{4}")))
        << c(3);
    EXPECT_EQ(c(4), "");
    // Trailing tabs expected on c(5) to c(12), in that order; the 0 belongs to c(7), which is
    // compared whole below.
    const int tabs[] = {8, 8, 0, 8, 8, 8, 8, 4};
    for (int k = 5; k <= 12; ++k) {
        const std::string &line = c(k);
        // For a line that is empty or all tabs, find_last_not_of gives npos and adding 1 wraps to
        // 0, which the check for text then reports.
        const std::size_t text_end = line.find_last_not_of('\t') + 1;
        EXPECT_EQ(line.size() - text_end, static_cast<std::size_t>(tabs[k - 5])) << k;
        EXPECT_GT(text_end, 0u) << k;
        EXPECT_EQ(line.substr(0, text_end).find('\t'), std::string::npos) << k;
    }
    EXPECT_EQ(c(7), kModifiedBy);
    EXPECT_EQ(c(10), kForm + std::string(8, '\t'));
    EXPECT_EQ(c(11).rfind(kByDr, 0), 0u);
    EXPECT_EQ(c(13), "");
    EXPECT_EQ(c(14), std::string(57, '*'));
}

TEST(ResultsFile, OneBlockPerReportedRecordAppendedInOneRunAndAcrossRuns) {
    const std::string dir = make_temp_dir();
    // The middle record, at 95 degrees, is out of range and gets no block, so each run adds two
    // blocks, 48 lines.
    const std::string answers =
        kAnswers8 + "y\n30 0.3 0.1 1.5\ny\n95 0.3 0.1 1.5\ny\n" + "60 0.3 0.2 2.5\nn\n";
    std::string console;
    {
        ProgramRun first = run_clearsky(answers, dir);
        first.dir.clear(); // keep the directory for the second run
        console = first.out;
        const std::vector<std::string> lines = lines_of(first.results);
        ASSERT_EQ(lines.size(), 48u) << first.results;
        expect_block(lines, 0, first.out);
        expect_block(lines, 24, first.out);
        EXPECT_EQ(first.results.back(), '\n');
    }
    const std::string before = read_file(dir + "/" + kResultsFile);
    ProgramRun second = run_clearsky(answers, dir);
    // The old bytes, times included, must still open the file: the second run appends and rewrites
    // nothing.
    ASSERT_EQ(second.results.substr(0, before.size()), before);
    const std::vector<std::string> lines = lines_of(second.results);
    ASSERT_EQ(lines.size(), 96u);
    expect_block(lines, 48, second.out);
    expect_block(lines, 72, second.out);
}

TEST(ResultsFile, RunWithoutReportLeavesAnExistingFileAsItWas) {
    const std::string dir = make_temp_dir();
    const std::string earlier = "earlier results\n";
    write_file(dir + "/" + kResultsFile, earlier);
    {
        ProgramRun declined = run_clearsky(kAnswers8 + "n\n", dir);
        declined.dir.clear();
        EXPECT_EQ(declined.results, earlier);
    }
    ProgramRun out_of_range = run_clearsky(kAnswers8 + "y\n100 0.3 0.1 1.5\nn\n", dir);
    EXPECT_EQ(out_of_range.results, earlier);
}

TEST(ResultsFile, UnwritableFileStillShowsTheReportAndGoesOn) {
    const std::string dir = make_temp_dir();
    // Opening a directory for writing fails with EISDIR for every user, whereas removed write
    // permission would not stop a test run as root.
    ASSERT_EQ(mkdir((dir + "/" + kResultsFile).c_str(), 0755), 0); // a directory in its place
    ProgramRun r = run_clearsky(kAnswers8 + "y\n30 0.3 0.1 1.5\ny\n40 0.3 0.1 1.5\nn\n", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(mask_values(r.out), kConfig8 + kContinuar + kRow8 + zenith_line("30.000000") +
                                      report_shape() + kContinue + kRow8 +
                                      zenith_line("40.000000") + report_shape() + kContinue);
    const std::vector<std::string> messages = lines_of(r.err);
    ASSERT_EQ(messages.size(), 2u) << r.err; // one message per record that could not be kept
    EXPECT_NE(messages[0].find(kResultsFile), std::string::npos);
    EXPECT_NE(messages[0].find(std::strerror(EISDIR)), std::string::npos) << messages[0];
}

// ---------------------------------------------------------------- an operator at the console

// Reads from `fd` until `text` has arrived, waiting at most a few seconds.
bool wait_for(int fd, const std::string &text, std::string &seen) {
    // One deadline covers the whole wait, so output that trickles in cannot extend it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            give_up - std::chrono::steady_clock::now());
        // Also keeps a negative timeout from poll, which would then wait without limit.
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        // 0 means that the program has closed its output, usually by ending, so the text can no
        // longer come.
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// Each answer is sent only once its prompt has arrived: every prompt must be on the pipe
// before the program waits for the answer.
TEST(Operator, EveryPromptIsVisibleBeforeTheProgramWaits) {
    int to_prog[2], from_prog[2];
    ASSERT_EQ(pipe(to_prog), 0);
    ASSERT_EQ(pipe(from_prog), 0);
    const std::string dir = make_temp_dir();
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit leaves without running the exit handlers or flushing the buffers that the child
        // copied from the test process.
        if (chdir(dir.c_str()) != 0) _exit(127);
        dup2(to_prog[0], 0);
        dup2(from_prog[1], 1);
        // If the child kept this write end, its own standard input could never reach its end.
        close(to_prog[1]);
        close(from_prog[0]);
        // The alarm survives execl, so a program that hangs is ended by the signal and waitpid
        // below returns.
        alarm(30);
        execl(CLEARSKY_BIN, CLEARSKY_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to_prog[0]);
    // While the parent held this end open, read in wait_for would not see the end of the output
    // when the program ends.
    close(from_prog[1]);
    const std::pair<const char *, const char *> dialogue[] = {
        {kIdata, "0\n"},
        {kIwater, "0\n"},
        {kIpress, "1\n"},
        {kIaer, "1\n"},
        {kRunAlfa1, "1.3\n"},
        {kRunAlfa2, "1.3\n"},
        {kRunPi01, "0.95\n"},
        {kRunPi02, "0.9\n"},
        {kIalbdo, "1\n"},
        {kRunRog, "0.2\n"},
        {kUn, "0.0002\n"},
        {kRunP, "1013.25\n"},
        {kContinuar, "y\n"},
        {kStandardPrompts.at("z").c_str(), "30\n"},
        {kStandardPrompts.at("uo").c_str(), "0.3\n"},
        {kStandardPrompts.at("beta").c_str(), "0.1\n"},
        {kStandardPrompts.at("w").c_str(), "1.5\n"},
        {kContinue, "n\n"},
    };
    std::string seen;
    for (const auto &[prompt, answer] : dialogue) {
        ASSERT_TRUE(wait_for(from_prog[0], prompt, seen)) << "waiting for " << prompt;
        // The prompt must be the last text received: the program has written nothing after it and
        // is waiting.
        EXPECT_EQ(seen.size() - seen.rfind(prompt), std::strlen(prompt)) << prompt;
        ASSERT_EQ(write(to_prog[1], answer, std::strlen(answer)),
                  static_cast<ssize_t>(std::strlen(answer)));
        // Drops everything up to and including the prompt, so that the next wait cannot be met by
        // text already answered.
        seen.erase(0, seen.rfind(prompt) + std::strlen(prompt));
    }
    close(to_prog[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Closed only after the program has ended, so that its last output does not meet a closed
    // pipe.
    close(from_prog[0]);
    remove_tree(dir);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

namespace {

// The answers files of the README run to their end: every record is reported.
TEST(Examples, EveryAnswersFileRunsToItsEnd) {
    // Each file is paired with the number of records it must report; a record added to an example
    // needs its count changed here.
    const std::pair<const char *, int> files[] = {
        {"zenith-every-value.txt", 2},
        {"zenith-fixed-aerosol.txt", 4},
        {"date-site-humidity.txt", 3},
        {"date-utc-every-value.txt", 2},
    };
    for (const auto &[name, records] : files) {
        ProgramRun r = run_clearsky(read_file(std::string(CLEARSKY_EXAMPLES_DIR) + "/" + name));
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_EQ(r.err, "") << name;
        EXPECT_EQ(count(r.out, kZenithLine), records) << name;
        EXPECT_EQ(count(r.out, kZenithError), 0) << name;
        EXPECT_EQ(count(r.results, kCalculated), records) << name;
        // The run must stop at the question to continue; one ended by a repeated rejection would
        // close with the messages instead.
        EXPECT_EQ(r.out.substr(r.out.size() - std::strlen(kContinue)), kContinue) << name;
    }
}

} // namespace

// Both programs started in surroundings that a shell user can make: closed standard
// descriptors, a standard output that takes nothing, a FIFO or a shared file where the results
// file should be, a memory limit, a terminal. Each case runs the built program.
#include "run_program.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Start-up answers of row 8: zenith and water per record, aerosol, albedo and pressure fixed.
// The aerosol prompts of this start-up carry the micro sign.
const std::string kSetup8 = "0\n0\n1\n1\n1.3\n1.3\n0.95\n0.9\n1\n0.2\n0.0002\n1013.25\n";

std::string row8_run(int records, const std::string &record = "30 0.3 0.1 1.5\n") {
    std::string s = kSetup8;
    for (int i = 0; i < records; ++i)
        s += "y\n" + record;
    return s + "n\n";
}

const std::string kStars = std::string(57, '*');

// How a program is started.
struct Start {
    std::string program = CLEARSKY_BIN;
    std::vector<std::string> args;
    std::string input;       // standard input, from a file
    std::string dir;         // working directory; a fresh one when empty
    std::string out_path;    // standard output to this path instead of being captured
    std::string err_path;    // standard error likewise
    bool close_in = false;   // start with descriptor 0 closed
    bool close_out = false;  // ... 1 closed
    bool close_err = false;  // ... 2 closed
    long long max_file = -1; // RLIMIT_FSIZE [bytes]
};

// Starts the program as `s` says and returns its process id; `io` receives the directory of
// the captured files.
pid_t start(const Start &s, const std::string &dir, const std::string &io) {
    write_file(io + "/in", s.input);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open((io + "/in").c_str(), O_RDONLY);
    const int out = open(s.out_path.empty() ? (io + "/out").c_str() : s.out_path.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(s.err_path.empty() ? (io + "/err").c_str() : s.err_path.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err})
        if (fd > 2) close(fd);
    if (s.close_in) close(0);
    if (s.close_out) close(1);
    if (s.close_err) close(2);
    if (s.max_file >= 0) {
        const rlimit limit{static_cast<rlim_t>(s.max_file), static_cast<rlim_t>(s.max_file)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    signal(SIGPIPE, SIG_DFL);
    std::vector<char *> argv{const_cast<char *>(s.program.c_str())};
    for (const std::string &a : s.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    alarm(60);
    execv(s.program.c_str(), argv.data());
    _exit(127);
}

ProgramRun run(const Start &s) {
    const std::string dir = s.dir.empty() ? make_temp_dir() : s.dir;
    const std::string io = make_temp_dir();
    return finish_program(start(s, dir, io), dir, io);
}

// Whether `text` is made of `blocks` whole result blocks and nothing else: 24 lines each, the
// ten result lines first, the row of asterisks last.
::testing::AssertionResult whole_blocks(const std::string &text, int blocks) {
    const std::vector<std::string> lines = lines_of(text);
    if (lines.size() != static_cast<std::size_t>(24 * blocks))
        return ::testing::AssertionFailure()
               << lines.size() << " lines for " << blocks << " blocks of 24";
    for (std::size_t b = 0; b < lines.size(); b += 24) {
        for (int i = 0; i < 10; ++i)
            if (lines[b + static_cast<std::size_t>(i)].rfind(kLabels[i], 0) != 0)
                return ::testing::AssertionFailure()
                       << "line " << b + i + 1 << ": " << lines[b + i];
        if (lines[b + 23] != kStars)
            return ::testing::AssertionFailure() << "line " << b + 24 << ": " << lines[b + 23];
    }
    return ::testing::AssertionSuccess();
}

std::string results_message(int err) {
    return std::string("clearsky: cannot append the results to \"") + kResultsFile +
           "\": " + std::strerror(err) + "\n";
}

// ------------------------------------------------------------- closed standard descriptors

// A closed descriptor is the null device: the results file never takes its number, so nothing
// but result blocks reaches it, and a closed standard output still counts as output lost.
TEST(ClosedDescriptors, ConsoleKeepsTheResultsFileApart) {
    Start s;
    s.input = row8_run(2);
    s.close_out = true;
    ProgramRun r = run(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "clearsky: cannot write the console output: Bad file descriptor\n");
    EXPECT_TRUE(whole_blocks(r.results, 2));

    Start no_input;
    no_input.close_in = true;
    ProgramRun ended = run(no_input);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.err, "");
    EXPECT_NE(ended.out.find("Continuar?(y/n): "), std::string::npos);
    EXPECT_FALSE(ended.results_exists);
}

TEST(ClosedDescriptors, BatchKeepsTheOutputFileApart) {
    const std::string dir = make_temp_dir();
    const std::string table = dir + "/out.csv";
    Start s;
    s.program = CLEARSKY_BATCH_BIN;
    s.dir = dir;
    s.args = {"-o", table, "in.csv"};
    write_file(dir + "/in.csv", "z,beta,w\n30,0.1,1.5\n30,x,1.5\n");
    s.close_in = true;
    s.close_err = true;
    ProgramRun r = run(s);
    EXPECT_EQ(r.status, 1); // the second row cannot be read
    const std::vector<std::string> rows = lines_of(read_file(table));
    ASSERT_EQ(rows.size(), 3u) << read_file(table);
    EXPECT_EQ(rows[0].rfind("z,beta,w,", 0), 0u);
    EXPECT_EQ(rows[2], "30,x,1.5,,,,,,,,,,,invalid: beta");

    // Without -o the table has nowhere to go.
    Start closed_out;
    closed_out.program = CLEARSKY_BATCH_BIN;
    closed_out.input = "z,beta,w\n30,0.1,1.5\n";
    closed_out.close_out = true;
    ProgramRun lost = run(closed_out);
    EXPECT_EQ(lost.status, 2);
    EXPECT_EQ(lost.err, "clearsky-batch: cannot write the output: Bad file descriptor\n");
    // Nor with -o naming the closed descriptor, which stands on the null device.
    for (const char *name : {"/dev/stdout", "-"}) {
        SCOPED_TRACE(name);
        closed_out.args = {"-o", name};
        ProgramRun named = run(closed_out);
        EXPECT_EQ(named.status, 2);
        EXPECT_EQ(named.err,
                  std::string("clearsky-batch: ") +
                      (name[0] == '-' ? "cannot write the output" : "cannot open /dev/stdout") +
                      ": Bad file descriptor\n");
    }
}

// ------------------------------------------------------- standard output that takes nothing

TEST(UnwritableStandardOutput, ConsoleSaysSoOnceAndStillKeepsTheResults) {
    Start full;
    full.input = row8_run(3);
    full.out_path = "/dev/full";
    ProgramRun r = run(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "clearsky: cannot write the console output: No space left on device\n");
    EXPECT_TRUE(whole_blocks(r.results, 3));

    // A file size limit that one results block fits under but not the transcript of its run.
    ProgramRun whole = run_clearsky(row8_run(1));
    ASSERT_LT(whole.results.size(), whole.out.size());
    const std::size_t limit = (whole.results.size() + whole.out.size()) / 2;
    Start limited;
    limited.input = row8_run(1);
    limited.max_file = static_cast<long long>(limit);
    ProgramRun cut = run(limited);
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, std::string("clearsky: cannot write the console output: ") +
                           std::strerror(EFBIG) + "\n");
    EXPECT_EQ(cut.out, whole.out.substr(0, limit));
    EXPECT_TRUE(whole_blocks(cut.results, 1));
}

TEST(UnwritableStandardOutput, EveryOutputOfTheBatchProgram) {
    const std::string csv = "z,beta,w\n30,0.1,1.5\n30,x,1.5\n";
    const std::string full = std::string(": ") + std::strerror(ENOSPC) + "\n";
    struct Case {
        const char *name;
        std::vector<std::string> args;
        bool out_full, err_full;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"table", {}, true, false, 2, "clearsky-batch: cannot write the output" + full},
        {"table file",
         {"-o", "/dev/full"},
         false,
         false,
         2,
         "clearsky-batch: cannot write the output" + full},
        {"help", {"--help"}, true, false, 2, "clearsky-batch: cannot write the output" + full},
        {"version",
         {"--version"},
         true,
         false,
         2,
         "clearsky-batch: cannot write the output" + full},
        // Messages that standard error does not take do not stop the table: its rows carry
        // their status.
        {"messages", {}, false, true, 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_temp_dir();
        const std::string io = make_temp_dir();
        Start s;
        s.program = CLEARSKY_BATCH_BIN;
        s.args = c.args;
        s.input = csv;
        s.out_path = c.out_full ? "/dev/full" : "";
        s.err_path = c.err_full ? "/dev/full" : "";
        const pid_t pid = start(s, dir, io);
        ProgramRun r = finish_program(pid, dir, io);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        if (c.err_full) {
            EXPECT_EQ(lines_of(r.out).size(), 3u) << r.out;
        }
    }
}

// --------------------------------------------------------------- a FIFO as the results file

TEST(ResultsFifo, WithoutAReaderTheRunGoesOn) {
    const std::string dir = make_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/" + kResultsFile).c_str(), 0600), 0);
    Start s;
    s.dir = dir;
    s.input = row8_run(2);
    ProgramRun r = run(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, kLabels[9]), 2);
    EXPECT_EQ(r.err, results_message(ENXIO) + results_message(ENXIO));
}

// A reader that takes nothing: the FIFO fills, and each block that no longer fits is one
// message; every block that did go in is whole.
TEST(ResultsFifo, AFullFifoTakesNoMoreBlocks) {
    const std::string dir = make_temp_dir();
    const std::string fifo = dir + "/" + kResultsFile;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const int records = 200;
    Start s;
    s.dir = dir;
    s.input = row8_run(records);
    ProgramRun r = run(s);
    std::string taken;
    char buf[65536];
    for (ssize_t n; (n = read(reader, buf, sizeof buf)) > 0;)
        taken.append(buf, static_cast<std::size_t>(n));
    close(reader);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(count(r.out, kLabels[9]), records);
    const int blocks = count(taken, "-->>Calculated: ");
    EXPECT_TRUE(whole_blocks(taken, blocks));
    EXPECT_GT(blocks, 0);
    const std::string lost = results_message(EAGAIN);
    EXPECT_EQ(count(r.err, lost), records - blocks);
    EXPECT_EQ(r.err.size(), static_cast<std::size_t>(records - blocks) * lost.size());
}

// A reader that comes and goes while the program appends: a block written just after it has
// gone would end the program by SIGPIPE if that were not ignored for the results file.
TEST(ResultsFifo, AReaderThatGoesAwayEndsNothing) {
    const std::string dir = make_temp_dir();
    const std::string fifo = dir + "/" + kResultsFile;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char buf[4096];
        while (!done) {
            const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            for (int i = 0; i < 20; ++i)
                if (read(fd, buf, sizeof buf) < 0 && errno != EAGAIN) break;
            close(fd);
        }
    });
    const int records = 3000;
    Start s;
    s.dir = dir;
    s.input = row8_run(records);
    ProgramRun r = run(s);
    done = true;
    reader.join();
    EXPECT_EQ(r.status, 0) << "ended by a signal when -1";
    EXPECT_EQ(count(r.out, kLabels[9]), records);
    for (const std::string &m : lines_of(r.err))
        EXPECT_EQ(m.rfind("clearsky: cannot append the results to", 0), 0u) << m;
}

// ------------------------------------------------------- runs that share one results file

// Two runs append to one file at once; one of them is under a file size limit that the file
// passes while both run. The limited run's block that does not fit is taken back without
// cutting the other run's blocks, so the file holds whole blocks only: every block of the
// free run, and each block of the limited run that was not reported lost.
TEST(SharedResultsFile, ConcurrentRunsUnderAFileSizeLimitLeaveWholeBlocks) {
    const int records = 1500;
    const long long block = static_cast<long long>(run_clearsky(row8_run(1)).results.size());
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string dir = make_temp_dir();
        Start free_run;
        free_run.dir = dir;
        free_run.input = row8_run(records, "30 0.3 0.1 1.5\n");
        Start limited = free_run;
        limited.input = row8_run(records, "60 0.3 0.1 1.5\n");
        // The file passes the limit about half-way through.
        limited.max_file = block * records + block / 2 + 97 * round;
        const std::string io1 = make_temp_dir(), io2 = make_temp_dir();
        const pid_t a = start(free_run, dir, io1);
        const pid_t b = start(limited, dir, io2);
        ProgramRun ra = finish_program(a, dir, io1);
        ProgramRun rb = finish_program(b, dir, io2);
        ra.dir.clear();
        const std::string file = rb.results;
        ASSERT_EQ(ra.status, 0);
        ASSERT_EQ(rb.status, 0);
        EXPECT_EQ(ra.err, "");
        const int total = count(file, "-->>Calculated: ");
        ASSERT_TRUE(whole_blocks(file, total));
        const int lost = static_cast<int>(lines_of(rb.err).size());
        EXPECT_EQ(count(file, "Direct Normal Irradiance:              850.116577"), records);
        EXPECT_EQ(total, 2 * records - lost);
        EXPECT_GT(lost, 0);
    }
}

// A run appends only while it holds the file's lock: held elsewhere, the block waits for it.
TEST(SharedResultsFile, ABlockWaitsForTheLock) {
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/" + kResultsFile;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    Start s;
    s.dir = dir;
    s.input = row8_run(1);
    const std::string io = make_temp_dir();
    const pid_t pid = start(s, dir, io);
    usleep(300000);
    EXPECT_EQ(read_file(file), "");
    close(fd); // releases the lock
    ProgramRun r = finish_program(pid, dir, io);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(whole_blocks(r.results, 1));
}

// A run killed while it appended can leave a last line without its line end. The next run's
// first block starts on a new line; its later blocks, and other runs, follow directly.
TEST(SharedResultsFile, ACutLastLineIsEndedBeforeTheNextBlock) {
    const std::string dir = make_temp_dir();
    const std::string cut = std::string(kLabels[0]) + "0.21";
    write_file(dir + "/" + kResultsFile, cut);
    Start s;
    s.dir = dir;
    s.input = row8_run(2);
    ProgramRun first = run(s);
    first.dir.clear();
    ProgramRun second = run(s);
    ASSERT_EQ(second.results.rfind(cut + "\n", 0), 0u);
    EXPECT_TRUE(whole_blocks(second.results.substr(cut.size() + 1), 4));
}

// ------------------------------------------------------------------- a memory limit

#if defined(__SANITIZE_ADDRESS__)
#define CLEARSKY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLEARSKY_ASAN 1
#endif
#endif

// An answer whose digits do not fit in the memory left ends the run: the record that it
// belongs to is never reported with other values.
TEST(MemoryLimit, AnAnswerTooLongForMemoryEndsTheRun) {
#ifdef CLEARSKY_ASAN
    GTEST_SKIP() << "the address sanitizer does not run under an address space limit";
#endif
    const std::string dir = make_temp_dir();
    const std::string io = make_temp_dir();
    int to_prog[2];
    ASSERT_EQ(pipe(to_prog), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(to_prog[0], 0);
        dup2(out, 1);
        dup2(err, 2);
        close(to_prog[1]);
        const rlimit limit{64u << 20, 64u << 20};
        setrlimit(RLIMIT_AS, &limit);
        alarm(60);
        execl(CLEARSKY_BIN, CLEARSKY_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to_prog[0]);
    // Digits until the program has ended and the pipe is closed (at most 1 GiB).
    std::signal(SIGPIPE, SIG_IGN);
    const std::string head = kSetup8 + "y\n";
    bool sent = write(to_prog[1], head.data(), head.size()) == static_cast<ssize_t>(head.size());
    const std::string digits(1 << 20, '7');
    for (int mib = 0; sent && mib < 1024; ++mib)
        sent = write(to_prog[1], digits.data(), digits.size()) > 0;
    const std::string rest = " 0.3 0.1 1.5\nn\n";
    if (sent) sent = write(to_prog[1], rest.data(), rest.size()) > 0;
    close(to_prog[1]);
    std::signal(SIGPIPE, SIG_DFL);
    ProgramRun r = finish_program(pid, dir, io);
    EXPECT_FALSE(sent) << "the program read a GiB of digits";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "clearsky: cannot read an answer: Cannot allocate memory\n");
    EXPECT_EQ(count(r.out, "\nz: "), 0);
    EXPECT_FALSE(r.results_exists);
}

// ----------------------------------------------------------------------- at a terminal

// The transcript of a run of row 8 on a pseudo-terminal under `locale` (LC_ALL).
std::string terminal_transcript(const char *locale) {
    const std::string dir = make_temp_dir();
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("LC_ALL", locale, 1);
        alarm(30);
        execl(CLEARSKY_BIN, CLEARSKY_BIN, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0) return "<no pseudo-terminal>";
    const std::string answers = row8_run(0);
    if (write(master, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size()))
        return "<answers not sent>";
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    close(master);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    remove_tree(dir);
    return out;
}

TEST(Terminal, MicroSignInUtf8OnlyOnAUtf8Terminal) {
    const std::string byte = "0.7 \xb5m[alfa1]: ";
    const std::string utf8 = "0.7 \xc2\xb5m[alfa1]: ";

    const std::string on_utf8 = terminal_transcript("C.UTF-8");
    EXPECT_EQ(count(on_utf8, "\xc2\xb5m["), 4) << on_utf8;
    EXPECT_EQ(count(on_utf8, "\xb5") - count(on_utf8, "\xc2\xb5"), 0);
    EXPECT_NE(on_utf8.find("Continuar?(y/n): "), std::string::npos);

    const std::string on_c = terminal_transcript("C");
    EXPECT_EQ(count(on_c, "\xb5m["), 4) << on_c;
    EXPECT_EQ(count(on_c, "\xc2"), 0);

    // Into a pipe or a file the prompts keep the single byte, whatever the locale.
    setenv("LC_ALL", "C.UTF-8", 1);
    ProgramRun piped = run_clearsky(row8_run(0));
    unsetenv("LC_ALL");
    EXPECT_EQ(count(piped.out, "\xb5m["), 4);
    EXPECT_EQ(count(piped.out, "\xc2"), 0);
    EXPECT_NE(piped.out.find(byte), std::string::npos);
    EXPECT_EQ(on_utf8.find(byte), std::string::npos);
    EXPECT_NE(on_utf8.find(utf8), std::string::npos);
}

// ------------------------------------------------------------ answers that are not numbers

// The first answer of each record (and of the run configuration) that is not a number is told
// on standard error, naming the value and the text; the transcript and the results file are
// those of the same run without the message.
TEST(NotANumber, FirstUnreadAnswerOfARecordIsTold) {
    const auto told = [](const std::string &field, const std::string &text) {
        return "clearsky: " + field + ": \"" + text + "\" is not a number; " + field +
               " and the values asked after it keep the values they had\n";
    };
    struct Case {
        const char *name;
        std::string answers;
        std::string err;
    };
    const Case cases[] = {
        {"turbidity", row8_run(1, "30 0.3 x 1.5\n"), told("beta", "x")},
        {"two in one record, told once", row8_run(1, "30 abc 0.1 zz\n"), told("uo", "abc")},
        {"one in each of two records", kSetup8 + "y\n30 0.3 0.1 w1\ny\n. 0.3 0.1 1.5\nn\n",
         told("w", "w1") + told("z", ".")},
        {"start-up", "0\n0\n1\nmaybe\n", told("iaer", "maybe")},
        {"bytes that are not printable", row8_run(1, "30 \x01\xb5 0.1 1.5\n"),
         told("uo", "\\x01\\xB5")},
        {"numbers only", row8_run(2), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun r = run_clearsky(c.answers);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
    }
}

} // namespace

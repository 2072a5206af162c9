// The table program where its surroundings give out: memory limits, a standard error that
// nobody reads, file size limits, a run killed while it writes, an input that never ends its
// header. Whatever happens the output file named with -o is either the file it was or the
// whole new table, and a table on standard output that is cut comes with a message and status 2.
#include "batch_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// How the program is started.
struct Launch {
    std::vector<std::string> args;
    std::string input_path = "/dev/null"; // standard input
    bool err_to_closed_pipe = false;      // standard error: a pipe whose reader has gone
    long long address_space = -1;         // RLIMIT_AS [bytes]
    long long file_size = -1;             // RLIMIT_FSIZE [bytes]
    std::string preload;                  // LD_PRELOAD
};

// Starts clearsky-batch in `dir` with its standard output and error to the files "out" and
// "err" of `io` (see finish_program).
pid_t launch(const Launch &l, const std::string &dir, const std::string &io) {
    int broken[2] = {-1, -1};
    if (l.err_to_closed_pipe && pipe(broken) != 0) return -1;
    const pid_t pid = fork();
    if (pid != 0) {
        if (broken[0] >= 0) {
            close(broken[0]);
            close(broken[1]);
        }
        return pid;
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int in = open(l.input_path.c_str(), O_RDONLY);
    const int out = open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = l.err_to_closed_pipe
                        ? broken[1]
                        : open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (l.err_to_closed_pipe) close(broken[0]);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err})
        if (fd > 2) close(fd);
    for (const auto &[resource, value] :
         {std::pair{RLIMIT_AS, l.address_space}, std::pair{RLIMIT_FSIZE, l.file_size}}) {
        if (value < 0) continue;
        const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
        if (setrlimit(resource, &limit) != 0) _exit(127);
    }
    // No core file among the directory's names from a signal that dumps one (SIGQUIT).
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (!l.preload.empty()) setenv("LD_PRELOAD", l.preload.c_str(), 1);
    std::vector<char *> argv{const_cast<char *>(CLEARSKY_BATCH_BIN)};
    for (const std::string &a : l.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    alarm(60);
    execv(CLEARSKY_BATCH_BIN, argv.data());
    _exit(127);
}

// Runs it to its end; `dir` stays.
ProgramRun run_launch(const Launch &l, const std::string &dir) {
    const std::string io = make_temp_dir();
    ProgramRun r = finish_program(launch(l, dir, io), dir, io);
    r.dir.clear();
    return r;
}

// The names in `dir`, sorted.
std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// `rows` rows of valid records with a carried note column of `note_bytes` bytes.
std::string table(std::size_t rows, std::size_t note_bytes = 4) {
    std::string t = "z,beta,w,note\n";
    const std::string note(note_bytes, 'n');
    for (std::size_t i = 0; i < rows; ++i)
        t += std::to_string(i % 89) + ",0.1," + std::to_string(1 + i % 3) + "," + note + "\n";
    return t;
}

// Under a limit on memory from 40 MB to 800 MB, 15 threads asked for: the run uses the threads
// that leave room for the rows and gives the whole table, or (where even that fails) ends
// with a message and status 2 and leaves the output file as it was. It never aborts, and no
// table is cut without a word.
TEST(BatchLimits, MemoryLimitGivesTheWholeTableOrAMessage) {
#ifdef UNDER_SANITIZER
    GTEST_SKIP() << "address space limits do not go with the sanitizers";
#endif
    const std::string dir = make_temp_dir();
    write_file(dir + "/in.csv", table(200000));
    Launch plain;
    plain.args = {"--jobs", "1", "in.csv"};
    plain.input_path = dir + "/in.csv";
    ProgramRun whole = run_launch(plain, dir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(lines_of(whole.out).size(), 200001u);
    int complete = 0;
    for (long long mb : {40, 60, 80, 100, 150, 200, 300, 400, 600, 800}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        write_file(dir + "/out.csv", "old\n");
        Launch l;
        l.args = {"--jobs", "15", "-o", "out.csv", "in.csv"};
        l.address_space = mb << 20;
        ProgramRun r = run_launch(l, dir);
        const std::string out = read_file(dir + "/out.csv");
        if (r.status == 0) {
            ++complete;
            EXPECT_TRUE(out == whole.out) << out.size() << " bytes";
        } else {
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find("clearsky-batch: out of memory"), std::string::npos) << r.err;
            EXPECT_EQ(out, "old\n");
        }
        EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"in.csv", "out.csv"}));
    }
    // Only the tightest limits may leave no room for the table at all.
    EXPECT_GE(complete, 8);
    remove_tree(dir);
}

// Every worker runs out of memory on its first chunk, and the rows come slowly: the writer
// evaluates the chunks itself, and one that the reader queues while the writer waits for the
// next is taken too. The run ends with the whole table (the alarm in launch() kills a run
// that hangs).
TEST(BatchLimits, RowsReadAfterEveryWorkerStoppedAreEvaluated) {
#ifdef UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers replace operator new themselves";
#endif
    const std::string dir = make_temp_dir();
    ASSERT_EQ(mkfifo((dir + "/in").c_str(), 0600), 0);
    const std::string first = table(20000), second = table(20000).substr(14);
    write_file(dir + "/in.csv", first + second);
    Launch plain;
    plain.args = {"--jobs", "1", "in.csv"};
    ProgramRun whole = run_launch(plain, dir);
    ASSERT_EQ(whole.status, 0) << whole.err;

    Launch l;
    l.args = {"--jobs", "2", "-o", "out.csv", "in"};
    l.preload = FAIL_WORKER_ALLOC_LIB;
    const std::string io = make_temp_dir();
    const pid_t pid = launch(l, dir, io);
    const int feed = open((dir + "/in").c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    // The rest once the first rows have been evaluated and the writer waits for more.
    sleep(2);
    ASSERT_EQ(write(feed, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    close(feed);
    ProgramRun r = finish_program(pid, dir, io);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("stopped; the others evaluated their rows"), std::string::npos) << r.err;
    EXPECT_TRUE(read_file(dir + "/out.csv") == whole.out);
    remove_tree(dir);
}

// Writes that fail: the table gives its message and status 2 and never stops without one
// (SIGXFSZ, SIGPIPE); messages that standard error does not take are dropped while the table
// goes on. An output file that cannot be completed keeps its old contents.
TEST(BatchLimits, FailedWritesEndWithTheMessageOrAreDropped) {
    const std::string input = table(100000) + "30,x,1.5,bad\n";
    const std::string too_large = std::string(": ") + std::strerror(EFBIG) + "\n";
    struct Case {
        const char *name;
        bool to_file;     // -o out.csv
        bool closed_pipe; // standard error to a pipe without reader
        long long limit;  // RLIMIT_FSIZE
        int status;
        std::string err; // the whole of standard error, when it is captured
    };
    const Case cases[] = {
        {"standard error without reader", false, true, -1, 1, ""},
        {"file size limit on standard output", false, false, 100000, 2,
         "clearsky-batch: cannot write the output" + too_large},
        {"file size limit on the output file", true, false, 100000, 2,
         "clearsky-batch: cannot write the output" + too_large},
    };
    const std::string dir = make_temp_dir();
    write_file(dir + "/in.csv", input);
    Launch plain;
    plain.input_path = dir + "/in.csv";
    ProgramRun whole = run_launch(plain, dir);
    ASSERT_EQ(whole.status, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir + "/out.csv", "old\n");
        Launch l;
        l.input_path = dir + "/in.csv";
        l.err_to_closed_pipe = c.closed_pipe;
        l.file_size = c.limit;
        if (c.to_file) l.args = {"-o", "out.csv"};
        ProgramRun r = run_launch(l, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.closed_pipe) {
            EXPECT_TRUE(r.out == whole.out) << r.out.size() << " bytes";
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        if (c.to_file) {
            EXPECT_EQ(read_file(dir + "/out.csv"), "old\n");
        }
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"in.csv", "out.csv"}));
    }
    remove_tree(dir);
}

// A table of tens of megabytes, which the run flushes to the disk in steps while it writes it,
// replaces the old file whole on one thread and on several, and no temporary file stays.
TEST(BatchLimits, LargeOutputFileIsTheWholeTable) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/in.csv", table(250000));
    Launch plain;
    plain.args = {"--jobs", "1", "in.csv"};
    ProgramRun whole = run_launch(plain, dir);
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_GT(whole.out.size(), std::size_t{25} << 20); // past the first flush steps
    for (const char *jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        write_file(dir + "/out.csv", "old\n");
        Launch l;
        l.args = {"--jobs", jobs, "-o", "out.csv", "in.csv"};
        ProgramRun r = run_launch(l, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(read_file(dir + "/out.csv") == whole.out);
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"in.csv", "out.csv"}));
    }
    remove_tree(dir);
}

// Rows that cannot be read, scattered over a table of many chunks that several threads write
// to one file (in writes of several chunks each, over a larger file of the run before): their
// messages come once each and in input order, and the file holds the table that standard
// output shows on one thread.
TEST(BatchLimits, MessagesOfATableWrittenToAFileComeInInputOrder) {
    const std::string dir = make_temp_dir();
    std::string input = table(120000);
    // Line numbers of the input (the header is line 1) whose beta cell is not a number.
    const long bad[] = {2, 3, 2049, 2050, 4100, 17000, 17001, 17002, 60001, 99999, 120001};
    std::string expected_err;
    {
        std::istringstream rows(input);
        std::string rebuilt, line;
        long n = 0;
        while (std::getline(rows, line)) {
            ++n;
            if (std::find(std::begin(bad), std::end(bad), n) != std::end(bad)) {
                line.replace(line.find(",0.1,"), 5, ",x,");
                expected_err +=
                    "clearsky-batch: line " + std::to_string(n) + ": beta: \"x\" is not a number\n";
            }
            rebuilt += line + "\n";
        }
        input = rebuilt;
    }
    write_file(dir + "/in.csv", input);
    Launch plain;
    plain.args = {"--jobs", "1", "in.csv"};
    const ProgramRun whole = run_launch(plain, dir);
    ASSERT_EQ(whole.status, 1);
    ASSERT_EQ(whole.err, expected_err);
    for (const char *jobs : {"1", "4", "8"}) {
        SCOPED_TRACE(jobs);
        write_file(dir + "/out.csv", whole.out + whole.out);
        Launch l;
        l.args = {"--jobs", jobs, "-o", "out.csv", "in.csv"};
        const ProgramRun r = run_launch(l, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, expected_err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(read_file(dir + "/out.csv") == whole.out);
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"in.csv", "out.csv"}));
    }
    remove_tree(dir);
}

// The output file takes the new table only when it is whole: a run ended by any terminating
// signal that can be caught while it writes leaves the old file and no temporary file. A completed
// run replaces the file through a symbolic link to it (the link stays) and keeps its permissions.
TEST(BatchLimits, OutputFileIsTheOldOneOrTheWholeNewTable) {
    const std::string dir = make_temp_dir();
    // A FIFO as the input, fed in part and held open: the run waits for more rows after it has
    // written the first chunks.
    ASSERT_EQ(mkfifo((dir + "/in").c_str(), 0600), 0);
    const std::string first = table(20000);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                    SIGXCPU, SIGABRT, SIGRTMIN + 1}) {
        SCOPED_TRACE(sig);
        write_file(dir + "/out.csv", "old\n");
        Launch l;
        l.args = {"--jobs", "4", "-o", "out.csv", "in"};
        const std::string io = make_temp_dir();
        const pid_t pid = launch(l, dir, io);
        const int feed = open((dir + "/in").c_str(), O_WRONLY);
        ASSERT_GE(feed, 0);
        ASSERT_EQ(write(feed, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        // Until the new file holds rows.
        bool writing = false;
        for (int tries = 0; tries < 2000 && !writing; ++tries) {
            for (const std::string &name : entries(dir)) {
                struct stat st {};
                if (name != "in" && name != "out.csv" &&
                    stat((dir + "/" + name).c_str(), &st) == 0 && st.st_size > 1000)
                    writing = true;
            }
            if (!writing) usleep(5000);
        }
        EXPECT_TRUE(writing) << "no rows written";
        kill(pid, sig);
        int wstatus = 0;
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        close(feed);
        remove_tree(io);
        EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig);
        EXPECT_EQ(read_file(dir + "/out.csv"), "old\n");
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"in", "out.csv"}));
    }
    remove_tree(dir);

    // Through a link: the target takes the table with the permissions it had.
    const std::string d = make_temp_dir();
    write_file(d + "/in.csv", table(10));
    write_file(d + "/target.csv", "old\n");
    ASSERT_EQ(chmod((d + "/target.csv").c_str(), 0640), 0);
    ASSERT_EQ(symlink("target.csv", (d + "/link.csv").c_str()), 0);
    Launch l;
    l.input_path = d + "/in.csv";
    ProgramRun to_stdout = run_launch(l, d);
    l.args = {"-o", "link.csv"};
    ProgramRun r = run_launch(l, d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d + "/target.csv"), to_stdout.out);
    struct stat st {};
    ASSERT_EQ(lstat((d + "/link.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((d + "/target.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(d), (std::vector<std::string>{"in.csv", "link.csv", "target.csv"}));
    remove_tree(d);
}

// An output file that other names share (a hard link) is written in place, so that every name
// shows the new table.
TEST(BatchLimits, OutputFileWithOtherLinksIsWrittenInPlace) {
    const std::string d = make_temp_dir();
    write_file(d + "/in.csv", table(10));
    write_file(d + "/out.csv", "old\n");
    ASSERT_EQ(link((d + "/out.csv").c_str(), (d + "/other.csv").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(stat((d + "/out.csv").c_str(), &before), 0);
    Launch l;
    l.input_path = d + "/in.csv";
    ProgramRun to_stdout = run_launch(l, d);
    l.args = {"-o", "out.csv"};
    ProgramRun r = run_launch(l, d);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d + "/out.csv"), to_stdout.out);
    EXPECT_EQ(read_file(d + "/other.csv"), to_stdout.out);
    struct stat after {};
    ASSERT_EQ(stat((d + "/out.csv").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(entries(d), (std::vector<std::string>{"in.csv", "other.csv", "out.csv"}));
    remove_tree(d);
}

// A descriptor link (or "-") as the output is the descriptor the program was given, written
// where it stands: after the earlier contents of a file opened to append, between the lines
// that the shell writes before and after the run into one file. Nothing is renamed over that
// file, and no file is made under the link's name.
TEST(BatchLimits, DescriptorLinksAreWrittenWhereTheDescriptorStands) {
    const std::string d = make_temp_dir();
    write_file(d + "/in.csv", table(10));
    ASSERT_EQ(symlink("/dev/stdout", (d + "/to-stdout").c_str()), 0);
    Launch plain;
    plain.input_path = d + "/in.csv";
    const std::string expected = run_launch(plain, d).out;
    ASSERT_FALSE(expected.empty());
    struct Case {
        const char *output;
        const char *shell; // $B is the program, $O the output's name
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"/dev/stdout", "echo old > f; \"$B\" -o \"$O\" in.csv >> f", "old\n", ""},
        {"/dev/stdout", "{ echo h; \"$B\" -o \"$O\" in.csv; echo t; } > f", "h\n", "t\n"},
        {"/dev/fd/1", "{ echo h; \"$B\" -o \"$O\" in.csv; echo t; } > f", "h\n", "t\n"},
        {"/proc/self/fd/1", "echo old > f; \"$B\" -o \"$O\" in.csv >> f", "old\n", ""},
        {"/dev/fd/5", "{ echo h >&5; \"$B\" -o \"$O\" in.csv; echo t >&5; } 5> f", "h\n", "t\n"},
        {"/dev/stderr", "{ echo h >&2; \"$B\" -o \"$O\" in.csv; echo t >&2; } 2> f", "h\n", "t\n"},
        {"to-stdout", "echo old > f; \"$B\" -o \"$O\" in.csv >> f", "old\n", ""},
        {"-", "{ echo h; \"$B\" -o \"$O\" in.csv; echo t; } > f", "h\n", "t\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.output) + ": " + c.shell);
        const std::string script = std::string("B=\"$0\"; O=\"$1\"; ") + c.shell;
        ProgramRun r = run_program("/bin/sh", {"-c", script, CLEARSKY_BATCH_BIN, c.output}, "", d);
        r.dir.clear();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(d + "/f"), c.before + expected + c.after);
        EXPECT_EQ(entries(d), (std::vector<std::string>{"f", "in.csv", "to-stdout"}));
        unlink((d + "/f").c_str());
    }
    // A descriptor that is not open, or open only to read, is refused before anything is read.
    for (const char *output : {"/dev/fd/7", "/proc/self/fd/0"}) {
        SCOPED_TRACE(output);
        Launch l;
        l.args = {"-o", output, "in.csv"};
        ProgramRun r = run_launch(l, d);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("clearsky-batch: cannot open ") + output + ": " +
                             std::strerror(EBADF) + "\n");
        EXPECT_EQ(r.out, "");
    }
    remove_tree(d);
}

// A file that may be written but not replaced (a file bound onto the name, as a container's
// volume is; the rename is refused with EBUSY) takes the table in place, in the file behind the
// name. Run in a mount namespace of its own, where the system lets the test make one.
TEST(BatchLimits, AFileThatCannotBeReplacedIsWrittenInPlace) {
    const std::string d = make_temp_dir();
    write_file(d + "/in.csv", table(10));
    Launch plain;
    plain.input_path = d + "/in.csv";
    const std::string expected = run_launch(plain, d).out;
    ProgramRun probe = run_program("/bin/sh", {"-c", "unshare -m true"}, "", d);
    probe.dir.clear();
    if (probe.status != 0) {
        remove_tree(d);
        GTEST_SKIP() << "no mount namespace here: " << probe.err;
    }
    write_file(d + "/volume.csv", "old volume, longer than nothing\n");
    write_file(d + "/out.csv", "under the mount\n");
    ProgramRun r = run_program("/bin/sh",
                               {"-c",
                                "unshare -m sh -c 'mount --bind volume.csv out.csv && exec \"$0\" "
                                "-o out.csv in.csv' \"$0\"",
                                CLEARSKY_BATCH_BIN},
                               "", d);
    r.dir.clear();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(d + "/volume.csv"), expected);
    EXPECT_EQ(read_file(d + "/out.csv"), "under the mount\n");
    EXPECT_EQ(entries(d), (std::vector<std::string>{"in.csv", "out.csv", "volume.csv"}));
    remove_tree(d);
}

// Another user's file that anyone may write, in a sticky directory (as /tmp is): the rename
// over it is refused (EPERM), and the table goes into the file, which keeps its owner. Run as
// the user nobody, which needs the test to be root.
TEST(BatchLimits, AnotherUsersFileInAStickyDirectoryIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the program as another user";
    const std::string d = make_temp_dir();
    ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    write_file(d + "/in.csv", table(10));
    ASSERT_EQ(chmod((d + "/in.csv").c_str(), 0644), 0);
    Launch plain;
    plain.input_path = d + "/in.csv";
    const std::string expected = run_launch(plain, d).out;
    const std::string shared = d + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    write_file(shared + "/out.csv", "old\n");
    ASSERT_EQ(chmod((shared + "/out.csv").c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(stat((shared + "/out.csv").c_str(), &before), 0);
    ProgramRun r = run_program("/bin/sh",
                               {"-c",
                                "command -v setpriv >/dev/null || exit 77; exec setpriv "
                                "--reuid=65534 --regid=65534 --clear-groups \"$0\" -o "
                                "shared/out.csv in.csv",
                                CLEARSKY_BATCH_BIN},
                               "", d);
    r.dir.clear();
    if (r.status == 77) {
        remove_tree(d);
        GTEST_SKIP() << "no setpriv here";
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(shared + "/out.csv"), expected);
    struct stat after {};
    ASSERT_EQ(stat((shared + "/out.csv").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_EQ(entries(shared), (std::vector<std::string>{"out.csv"}));
    remove_tree(d);
}

// An output file that its user may not write is refused, before anything is read, and stays.
TEST(BatchLimits, OutputFileWithoutWritePermissionIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
    const std::string d = make_temp_dir();
    write_file(d + "/in.csv", table(10));
    write_file(d + "/out.csv", "old\n");
    ASSERT_EQ(chmod((d + "/out.csv").c_str(), 0444), 0);
    Launch l;
    l.input_path = d + "/in.csv";
    l.args = {"-o", "out.csv"};
    ProgramRun r = run_launch(l, d);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              std::string("clearsky-batch: cannot open out.csv: ") + std::strerror(EACCES) + "\n");
    EXPECT_EQ(read_file(d + "/out.csv"), "old\n");
    EXPECT_EQ(entries(d), (std::vector<std::string>{"in.csv", "out.csv"}));
    remove_tree(d);
}

// A header row that never ends (/dev/zero has no line end) is cut at the row bound: the run
// ends at once with a usage error instead of reading for ever.
TEST(BatchLimits, AnEndlessHeaderIsAUsageError) {
    const std::string dir = make_temp_dir();
    Launch l;
    l.args = {"/dev/zero"};
    ProgramRun r = run_launch(l, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "clearsky-batch: the header row of /dev/zero cannot be read: a row longer "
                     "than 1048576 bytes\n");
    EXPECT_EQ(r.out, "");
    remove_tree(dir);
}

// Peak resident memory [KiB] of a run with `jobs` threads on the table in `path`, whose output
// goes to a pipe that is not read: the rows read ahead pile up until the bound stops them.
long peak_kib_ahead(const std::string &path, const char *jobs) {
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(path.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out[1], 1);
        close(out[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        alarm(60);
        execl(CLEARSKY_BATCH_BIN, CLEARSKY_BATCH_BIN, "--jobs", jobs, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // Until the peak has stood still for half a second.
    const std::string status_path = "/proc/" + std::to_string(pid) + "/status";
    long peak = -1;
    for (int still = 0, tries = 0; still < 50 && tries < 3000; ++tries) {
        std::istringstream status(read_file(status_path));
        long now = -1;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) now = std::stol(line.substr(6));
        still = now == peak ? still + 1 : 0;
        peak = now;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    close(out[0]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return peak;
}

// The rows read ahead of a slow reader of the output are bounded in bytes, not only in
// chunks: 100 MB of 50 kB rows take about as much memory on 64 threads as on 15, far less
// than the input.
TEST(BatchLimits, ReadAheadIsBoundedWhateverTheThreads) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/wide.csv", table(2000, 50000));
    const long one = peak_kib_ahead(dir + "/wide.csv", "1");
    const long many = peak_kib_ahead(dir + "/wide.csv", "64");
    remove_tree(dir);
    ASSERT_GT(one, 0);
    // The bound of 64 MiB and a chunk per thread being evaluated, with room for a sanitizer.
    EXPECT_LE(many, one + 112 * 1024) << "peak [KiB] on one thread " << one;
}

} // namespace

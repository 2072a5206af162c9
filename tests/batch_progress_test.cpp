// The progress line: on a terminal, for an input of known length, and nowhere else.
#include "batch_support.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first two give the program a regular file, whose length can be known before reading; a pipe
// has none to offer.
enum class Input { file_argument, file_on_stdin, pipe };

// Runs the table program with standard error (and, when `stdout_too`, standard output) on a
// pseudo-terminal and returns all that the terminal received.
std::string on_terminal(const std::string &table_path, const std::string &table, Input input,
                        bool stdout_too) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "<no pty>";
    int feed[2] = {-1, -1};
    if (input == Input::pipe && pipe(feed) != 0) return "<no pipe>";
    const pid_t pid = fork();
    if (pid == 0) {
        // Descriptors stay open across execl, so the child drops the ends it does not use.
        close(master);
        int in = -1;
        if (input == Input::pipe) {
            // If the program kept this write end of its own input pipe, it would never see the end
            // of the input.
            close(feed[1]);
            in = feed[0];
        } else {
            in = open(input == Input::file_on_stdin ? table_path.c_str() : "/dev/null", O_RDONLY);
        }
        // With output sent to the null device, whatever reaches the terminal was written to
        // standard error.
        const int out = stdout_too ? slave : open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(slave, 2);
        if (input == Input::file_argument) {
            execl(CLEARSKY_BATCH_BIN, CLEARSKY_BATCH_BIN, table_path.c_str(), "--jobs", "2",
                  static_cast<char *>(nullptr));
        } else {
            execl(CLEARSKY_BATCH_BIN, CLEARSKY_BATCH_BIN, "--jobs", "2",
                  static_cast<char *>(nullptr));
        }
        // Reached only when execl fails. _exit leaves without running the test process's exit
        // handlers or flushing its copied buffers a second time.
        _exit(127);
    }
    // The read loop ends when the last open slave is closed, so a copy kept here would make it
    // wait forever.
    close(slave);
    if (input == Input::pipe) {
        close(feed[0]);
        // Written in one go before the terminal is read: the test's table is about 54 KB and fits
        // in the usual 64 KiB of a Linux pipe.
        const ssize_t w = write(feed[1], table.data(), table.size());
        (void)w;
        close(feed[1]);
    }
    std::string shown;
    char buf[4096];
    // Reading comes before waitpid, because a program blocked on a full terminal buffer would
    // never end.
    for (;;) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            shown.append(buf, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // the program has ended and closed the terminal
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return shown;
}

TEST(BatchProgress, ShownOnATerminalForAFileAndTakenAwayAtTheEnd) {
    std::string table = "z,beta,w\n";
    for (int i = 0; i < 5000; ++i)
        table += std::to_string(i % 95) + ",0.1,1.5\n";
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/table.csv";
    write_file(path, table);

    for (Input input : {Input::file_argument, Input::file_on_stdin}) {
        const std::string shown = on_terminal(path, table, input, false);
        EXPECT_NE(shown.find(" rows/s"), std::string::npos) << shown;
        EXPECT_NE(shown.find(" left"), std::string::npos) << shown;
        // Guards the substr below: on a shorter string size() - 4 would wrap round to a huge
        // position. The four bytes are a carriage return and the three of the erase-to-end-of-line
        // sequence.
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "line not taken away";
    }
    EXPECT_EQ(on_terminal(path, table, Input::pipe, false), "") << "shown for a pipe";
    // The result rows are on the terminal too in this run, so the check looks for the missing rate
    // text instead of an empty string.
    EXPECT_EQ(on_terminal(path, table, Input::file_argument, true).find("rows/s"),
              std::string::npos)
        << "shown over output on the same terminal";
    remove_tree(dir);
}

} // namespace

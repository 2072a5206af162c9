// Reading the rows of a table: where a row ends, rows that cannot be read, bounded memory,
// and a run on the threads the system allows.
#include "batch/csv_input.h"
#include "batch_support.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace clearsky::detail;

namespace {

// Each row as "line:cells joined by |", a fault row as "line:quotes" or "line:length"; the
// input read from a file, or with `piece` > 0 from a pipe written `piece` bytes at a time.
std::vector<std::string> rows_read(const std::string &input, std::size_t rows_per_chunk,
                                   std::size_t piece = 0) {
    const std::string dir = make_temp_dir();
    int fd = -1, to_pipe = -1;
    std::thread writer;
    if (piece == 0) {
        write_file(dir + "/in.csv", input);
        fd = open((dir + "/in.csv").c_str(), O_RDONLY);
    } else {
        int ends[2];
        if (pipe(ends) != 0) return {};
        fd = ends[0];
        to_pipe = ends[1];
        writer = std::thread([&input, piece, to_pipe] {
            for (std::size_t at = 0; at < input.size(); at += piece) {
                const std::size_t n = std::min(piece, input.size() - at);
                if (write(to_pipe, input.data() + at, n) != static_cast<ssize_t>(n)) break;
            }
            close(to_pipe);
        });
    }
    std::vector<std::string> rows;
    {
        CsvInput in(fd, rows_per_chunk);
        Chunk chunk;
        while (in.next_chunk(chunk)) {
            split_rows(chunk,
                       [&](const std::vector<std::string_view> &cells, long line, RowFault fault) {
                           std::string row = std::to_string(line) + ":";
                           if (fault == RowFault::quotes) row += "quotes";
                           if (fault == RowFault::length) row += "length";
                           for (std::size_t c = 0; c < cells.size(); ++c)
                               row += (c > 0 ? "|" : "") + std::string(cells[c]);
                           rows.push_back(row);
                       });
        }
    }
    if (writer.joinable()) writer.join();
    close(fd);
    remove_tree(dir);
    return rows;
}

// What a row is does not depend on where the chunks are cut or on how the reads cut the
// input: every row is read the same way with chunks of one line end, of three and of 1024,
// and from a pipe written a few bytes at a time. A row the CSV reader does not accept is
// one fault row, its first line, and the next line is read afresh.
TEST(BatchReading, RowsAndFaultRowsWhateverTheChunks) {
    const std::size_t max = CsvInput::kMaxRowBytes;
    struct Case {
        const char *name;
        std::string input;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"quoted cells",
         "a,b\n\"x\"\"y\",\"1,2\"\n\"two\nlines\",z\nlast",
         {"1:a|b", "2:x\"y|1,2", "3:two\nlines|z", "5:last"}},
        {"text after a closing quote", "a\n\"a\"b\nc\n", {"1:a", "2:quotes", "3:c"}},
        {"quote in an unquoted cell", "a\n12\",3\nc\n", {"1:a", "2:quotes", "3:c"}},
        {"blank before a quote", "a\n \"x\"\nc\n", {"1:a", "2:quotes", "3:c"}},
        {"quote never closed", "a\n\"open\nb\nc\n", {"1:a", "2:quotes", "3:b", "4:c"}},
        {"closed by a later row's quote",
         "a\n\"open\nb\n\"c\"d\ne\n",
         {"1:a", "2:quotes", "3:b", "4:quotes", "5:e"}},
        {"carriage returns",
         "a\r\n\"q\"x\r\n\"b\r\nc\"\r\n\r\nd\re\r\n",
         {"1:a", "2:quotes", "3:b\r\nc", "6:d", "6:e"}},
        {"line ends of rows without quotes",
         "a\r\rb,\r\n,\n\nc\r\n\r\n\rd,e",
         {"1:a", "1:b|", "2:|", "4:c", "6:d|e"}},
        {"blanks and empty cells",
         std::string(" a , b ,\n,,\n  \n\t\nx") + '\0' + "y,\nz,",
         {"1: a | b |", "2:||", "3:  ", "4:\t", std::string("5:x") + '\0' + "y|", "6:z|"}},
        {"a quote in the last cell after rows without",
         "a,b\nc,\"d\"\"e\"\nf,\"g\"\r\nh,i\n\"j\"\r\"k\nl\",m\n,\"n\"",
         {"1:a|b", "2:c|d\"e", "3:f|g", "4:h|i", "5:j", "5:k\nl|m", "7:|n"}},
        {"byte-order mark before a quote", "\xEF\xBB\xBF\"z\",b\n1,2\n", {"1:z|b", "2:1|2"}},
        {"row of the longest length",
         "a\n" + std::string(max, 'x') + "\nb\n",
         {"1:a", "2:" + std::string(max, 'x'), "3:b"}},
        {"row one byte longer",
         "a\n" + std::string(max + 1, 'x') + "\nb\n",
         {"1:a", "2:length", "3:b"}},
        {"long row without a line end", "a\n" + std::string(3 * max, 'x'), {"1:a", "2:length"}},
        {"quoted cell over the bound",
         "a\n\"" + std::string(max, 'x') + "\"\nb\n",
         {"1:a", "2:length", "3:b"}},
        {"quoted lines over the bound",
         "a\n\"x\n" +
             [&] {
                 std::string lines;
                 while (lines.size() <= max)
                     lines += std::string(1023, 'y') + "\n";
                 return lines;
             }() +
             "\"\nb\n",
         {}},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> by_1024 = rows_read(c.input, 1024);
        if (!c.rows.empty()) {
            EXPECT_EQ(by_1024, c.rows) << c.name;
        }
        EXPECT_EQ(rows_read(c.input, 1), by_1024) << c.name;
        EXPECT_EQ(rows_read(c.input, 3), by_1024) << c.name;
        const std::size_t piece = c.input.size() < 4096 ? 7 : 65521;
        EXPECT_EQ(rows_read(c.input, 1024, piece), by_1024) << c.name;
    }
    // The last case: its first line is a fault row, each line of "y" a row of its own, and
    // the closing quote opens a cell that the input leaves open.
    const std::vector<std::string> rows = rows_read(cases.back().input, 1024);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[1], "2:length");
    EXPECT_EQ(rows[2], "3:" + std::string(1023, 'y'));
    EXPECT_EQ(rows[rows.size() - 2], std::to_string(rows.size() - 1) + ":quotes");
    EXPECT_EQ(rows.back(), std::to_string(rows.size()) + ":b");
}

std::string plain_rows(int n) {
    std::string rows;
    for (int i = 1; i <= n; ++i)
        rows += std::to_string(10 + i % 70) + ",0.1,1.5,r" + std::to_string(i) + "\n";
    return rows;
}

// One output row for every input row: a row with faulty quotes is an invalid row with its
// message, and every other row comes out as it does in a table without the faulty ones, on
// one thread and on several.
TEST(BatchReading, EveryInputRowGivesOneOutputRow) {
    const std::string header = "z,beta,w,note\n";
    std::vector<std::string> rows;
    for (int i = 1; i <= 3000; ++i)
        rows.push_back(std::to_string(10 + i % 70) + ",0.1,1.5,r" + std::to_string(i));
    const std::vector<std::pair<std::size_t, std::string>> faults = {
        {0, "30,0.1,1.5,\"a\"b"},   {700, "12\",0.1,1.5,x"},    {1500, "30,0.1,1.5,\"open"},
        {1501, "30,0.1,1.5,\"x\""}, {2999, "30,0.1,1.5,\"end"},
    };
    std::string clean = header, faulty = header, messages;
    for (std::size_t i = 0; i < rows.size(); ++i)
        clean += rows[i] + "\n";
    for (const auto &f : faults)
        rows[f.first] = f.second;
    for (std::size_t i = 0; i < rows.size(); ++i)
        faulty += rows[i] + "\n";
    for (const auto &f : faults)
        if (f.first != 1501)
            messages += "clearsky-batch: line " + std::to_string(f.first + 2) +
                        ": quotes that do not enclose a cell; the row is taken as its first line\n";

    ProgramRun good = run_batch({}, clean);
    ASSERT_EQ(good.status, 0);
    const std::vector<std::string> expected = lines_of(good.out);
    for (const char *jobs : {"1", "4"}) {
        ProgramRun r = run_batch({"--jobs", jobs}, faulty);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, messages);
        const std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), expected.size()) << jobs << " jobs";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            bool is_fault = false;
            for (const auto &f : faults)
                is_fault = is_fault || (f.first == i - 1 && f.first != 1501);
            if (is_fault) {
                EXPECT_EQ(lines[i], std::string(14, ',') + "invalid: quotes") << "line " << i + 1;
            } else if (i - 1 != 1501) {
                EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
            }
        }
        EXPECT_EQ(lines[1502].substr(0, 15), "30,0.1,1.5,x,0.") << "a well quoted cell";
    }
}

// The quotes of a header name go with the byte-order mark in front of it.
TEST(BatchReading, ByteOrderMarkBeforeAQuotedHeader) {
    ProgramRun bom = run_batch({}, "\xEF\xBB\xBF\"z\",\"beta\",\"w\"\n30,0.1,1.5\n");
    ProgramRun plain = run_batch({}, "z,beta,w\n30,0.1,1.5\n");
    EXPECT_EQ(bom.status, 0) << bom.err;
    EXPECT_EQ(bom.out, plain.out);
    ProgramRun bad = run_batch({}, "z,\"beta\"x,w\n30,0.1,1.5\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "clearsky-batch: the header row of standard input cannot be read: quotes "
                       "that do not enclose a cell\n");
}

// Runs the program on `input` through a pipe, output to the null device, and reads its peak
// resident memory [KiB] once it has taken the whole input and waits for more: VmHWM counts
// from the program's own start, not the pages of this process that a child holds before exec.
long peak_kib_reading(const std::string &input) {
    int to_prog[2];
    if (pipe(to_prog) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_prog[0], 0);
        close(to_prog[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // A sanitizer build keeps freed memory aside for a while to catch late uses: not here.
        const char *asan = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        alarm(300);
        execl(CLEARSKY_BATCH_BIN, CLEARSKY_BATCH_BIN, "--jobs", "2", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to_prog[0]);
    std::signal(SIGPIPE, SIG_IGN);
    for (std::size_t at = 0; at < input.size();) {
        const ssize_t n = write(to_prog[1], input.data() + at, input.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    long peak = -1;
    const std::string proc = "/proc/" + std::to_string(pid);
    for (int tries = 0; tries < 30000 && peak < 0; ++tries) {
        int unread = 0;
        const std::string st = read_file(proc + "/stat");
        const std::size_t paren = st.rfind(')');
        if (ioctl(to_prog[1], FIONREAD, &unread) == 0 && unread == 0 &&
            paren != std::string::npos && st.compare(paren + 1, 3, " S ") == 0) {
            std::istringstream status(read_file(proc + "/status"));
            for (std::string line; std::getline(status, line);)
                if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
        } else {
            usleep(1000);
        }
    }
    close(to_prog[1]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    return peak;
}

// A quote that never closes, or a line without an end, holds no more than a bounded part of
// the input: 48 MB after either take no more memory than a table of a few rows.
TEST(BatchReading, MemoryStaysBoundedWhateverTheQuotes) {
    const std::string header = "z,beta,w,note\n30,0.1,1.5,x\n";
    const long small = peak_kib_reading(header);
    std::string rows = plain_rows(3000);
    std::string many;
    while (many.size() < 48u << 20)
        many += rows;
    const long open_quote = peak_kib_reading(header + "30,0.1,1.5,\"open\n" + many);
    const long long_line = peak_kib_reading(header + std::string(48u << 20, 'x'));
    ASSERT_GT(small, 0);
    // Well below the 48 MB that holding the input would take, with room for what a sanitizer
    // build adds.
    EXPECT_LE(open_quote, small + 32 * 1024) << "peak [KiB] " << small << " for a few rows";
    EXPECT_LE(long_line, small + 32 * 1024) << "peak [KiB] " << small << " for a few rows";
}

// Under a limit on memory the system refuses threads: the run uses those it could start, or
// the main thread alone (a stack limit larger than the memory limit leaves no room for any
// thread), and gives the same output. The sanitizers need more address space than any such
// limit leaves, so the test runs in the plain build only.
TEST(BatchReading, ThreadsThatCannotStart) {
#ifdef UNDER_SANITIZER
    GTEST_SKIP() << "address space limits do not go with the sanitizers";
#endif
    const std::string input = "z,beta,w,note\n" + plain_rows(5000);
    ProgramRun plain = run_batch({"--jobs", "1"}, input);
    ASSERT_EQ(plain.status, 0);
    struct Case {
        const char *stack_kib;
        const char *note;
    };
    for (const Case &c : {Case{"8192", " of 64 threads could be started\n"},
                          Case{"300000", "clearsky-batch: note: no thread could be started; the "
                                         "rows are evaluated on the main thread\n"}}) {
        const std::string script = std::string("ulimit -v 100000 && ulimit -s ") + c.stack_kib +
                                   " && exec \"$0\" --jobs 64";
        ProgramRun r = run_program("/bin/sh", {"-c", script, CLEARSKY_BATCH_BIN}, input, "", 120);
        EXPECT_EQ(r.status, 0) << c.stack_kib << ": " << r.err;
        EXPECT_TRUE(r.out == plain.out) << c.stack_kib;
        EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    }
}

} // namespace

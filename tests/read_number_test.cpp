// Answers are read exactly as fscanf's "%f" reads them: the same success, the same value to
// the bit, and the same text consumed, whatever the text and wherever the stream's buffer
// happens to end.
#include "dialogue/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace clearsky::detail;

namespace {

std::uint32_t bits_of(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Answers text: plain decimal numbers of every shape mixed with text that only the C
// library's own reading handles (exponents, hexadecimal, inf, nan, broken numbers, words),
// between every kind of white space.
std::string mixed_answers(unsigned seed, int tokens) {
    std::mt19937 rng(seed);
    const char *const fixed[] = {
        "0",
        "-0",
        "+0.0",
        ".5",
        "5.",
        "-.25",
        "007",
        "16777216",
        "16777217",
        "16777215.5",
        "0.1",
        "3.4028235",
        "1e5",
        "1E-3",
        "0x1p3",
        "inf",
        "-nan",
        "infinity",
        "abc",
        "-",
        ".",
        "1,5",
        "1.2.3",
        "+",
        "y",
        "1e",
        "12ab",
        "0.0000000001",
        "0.00000000001",
        "99999999999",
        "123456789012345678901234",
        "0.000000000000000000000000000000000000000000001401298",
        "1111111111111111111111111111111111111111111111111111111111111111111111.5",
    };
    const char *const spaces[] = {" ", "\n", "\t", "\r\n", "  ", "\v", "\f", " \n "};
    std::string text;
    for (int i = 0; i < tokens; ++i) {
        if (rng() % 3 == 0) {
            text += fixed[rng() % (sizeof fixed / sizeof fixed[0])];
        } else {
            // A random plain number: sign, up to 12 digits before and after the point.
            const unsigned sign = rng() % 3;
            if (sign == 1) text += '-';
            if (sign == 2) text += '+';
            const int before = static_cast<int>(rng() % 13);
            const int after = static_cast<int>(rng() % 13);
            for (int d = 0; d < before; ++d)
                text += static_cast<char>('0' + rng() % 10);
            if (after > 0 || rng() % 2 == 0) text += '.';
            for (int d = 0; d < after; ++d)
                text += static_cast<char>('0' + rng() % 10);
            if (before == 0 && after == 0) text += '1';
        }
        text += spaces[rng() % (sizeof spaces / sizeof spaces[0])];
    }
    return text;
}

// Reads the text in short pieces of 1 to 13 bytes, as a pipe delivers input that arrives
// bit by bit.
struct Pieces {
    const std::string *text;
    std::size_t at = 0;
    std::mt19937 rng{99};
};

ssize_t read_pieces(void *cookie, char *buf, std::size_t size) {
    Pieces &p = *static_cast<Pieces *>(cookie);
    std::size_t n = std::min<std::size_t>(size, 1 + p.rng() % 13);
    n = std::min(n, p.text->size() - p.at);
    std::memcpy(buf, p.text->data() + p.at, n);
    p.at += n;
    return static_cast<ssize_t>(n);
}

// Runs read_number on one stream and fscanf on the other, both over the same text, to its
// end; every step must agree.
void expect_same_reads(FILE *ours, FILE *theirs, const std::string &label) {
    int reads = 0;
    for (int step = 0; step < 100000; ++step) {
        float a = 42, b = 42;
        const int ra = read_number(ours, a);
        const int rb = std::fscanf(theirs, "%f", &b);
        ASSERT_EQ(ra, rb) << label << ", step " << step;
        ASSERT_EQ(bits_of(a), bits_of(b)) << label << ", step " << step;
        ASSERT_EQ(std::ftell(ours), std::ftell(theirs)) << label << ", step " << step;
        if (ra == EOF) break;
        if (ra == 1) {
            ++reads;
        } else {
            // Not a number: step over one character, as a reader of the text would.
            ASSERT_EQ(std::fgetc(ours), std::fgetc(theirs)) << label << ", step " << step;
        }
    }
    EXPECT_EQ(std::fgetc(ours), EOF) << label;
    EXPECT_GT(reads, 10000) << label;
}

TEST(ReadNumber, AgreesWithFscanfOnMixedText) {
    // The library's own buffer, and small ones that end inside numbers and white space
    // again and again.
    const std::size_t buffers[] = {0, 1, 7, 64};
    for (std::size_t size : buffers) {
        std::string text = mixed_answers(static_cast<unsigned>(size) + 7, 20000);
        FILE *ours = fmemopen(&text[0], text.size(), "r");
        FILE *theirs = fmemopen(&text[0], text.size(), "r");
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(theirs, nullptr);
        std::string buf_ours(size, '\0'), buf_theirs(size, '\0');
        if (size > 0) {
            std::setvbuf(ours, &buf_ours[0], _IOFBF, size);
            std::setvbuf(theirs, &buf_theirs[0], _IOFBF, size);
        }
        expect_same_reads(ours, theirs, "buffer of " + std::to_string(size));
        std::fclose(ours);
        std::fclose(theirs);
    }
}

TEST(ReadNumber, AgreesWithFscanfOnInputArrivingInPieces) {
    // A large buffer that the short reads fill only in part; what lies beyond the input read
    // so far is blanks, which must not be taken for the end of a number.
    const std::string text = mixed_answers(3, 20000);
    Pieces for_ours{&text}, for_theirs{&text};
    cookie_io_functions_t io{};
    io.read = read_pieces;
    FILE *ours = fopencookie(&for_ours, "r", io);
    FILE *theirs = fopencookie(&for_theirs, "r", io);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    std::string buf_ours(4096, ' '), buf_theirs(4096, ' ');
    std::setvbuf(ours, &buf_ours[0], _IOFBF, buf_ours.size());
    std::setvbuf(theirs, &buf_theirs[0], _IOFBF, buf_theirs.size());
    expect_same_reads(ours, theirs, "pieces");
    std::fclose(ours);
    std::fclose(theirs);
}

} // namespace

#include "record/format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace clearsky::detail {

namespace {

constexpr bool little_endian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The decimal digits of 0 to 99, two by two.
constexpr char digit_pairs[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// Writes the `count` lowest decimal digits of `v` so that the last one lies just before `end`,
// two at a time.
void put_last_digits(char *end, std::uint64_t v, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count == 1) end[-1] = static_cast<char>('0' + v % 10);
}

// Writes the decimal digits of `v` at `dst`; returns their number.
std::size_t put_digits(char *dst, std::uint64_t v) {
    int n = 1;
    for (std::uint64_t t = v; t >= 10; t /= 10)
        ++n;
    put_last_digits(dst + n, v, n);
    return static_cast<std::size_t>(n);
}

// The same for an integer of up to 128 bits, 19 digits at a time from the right.
std::size_t put_digits(char *dst, unsigned __int128 v) {
    const std::uint64_t e19 = 10000000000000000000u;
    if (v < e19) return put_digits(dst, static_cast<std::uint64_t>(v));
    const std::size_t n = put_digits(dst, v / e19);
    put_last_digits(dst + n + 19, static_cast<std::uint64_t>(v % e19), 19);
    return n + 19;
}

// The eight bytes of `v` < 10^8 as eight digits, leading zeros included, in the order of
// memory: four pairs, each found from `v` in two steps that do not wait for one another. The
// digits are put together in a register rather than in memory, so that a copy of some of them
// does not wait for four small stores to reach memory.
// One pair of digits, 0 to 99, as two bytes in the order of memory.
inline std::uint64_t pair(std::uint32_t v) {
    std::uint16_t two;
    std::memcpy(&two, digit_pairs + 2 * static_cast<std::size_t>(v), 2);
    return two;
}

inline std::uint64_t eight_digits(std::uint32_t v) {
    const std::uint32_t high = v / 10000, low = v % 10000;
    if constexpr (little_endian)
        return pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 |
               pair(low % 100) << 48;
    return pair(high / 100) << 48 | pair(high % 100) << 32 | pair(low / 100) << 16 |
           pair(low % 100);
}

// The four bytes of `v` < 10^4 as four digits, leading zeros included, in the order of memory.
inline std::uint32_t four_digits(std::uint32_t v) {
    const std::uint32_t high = v / 100, low = v % 100;
    if constexpr (little_endian) return static_cast<std::uint32_t>(pair(high) | pair(low) << 16);
    return static_cast<std::uint32_t>(pair(high) << 16 | pair(low));
}

// Writes the last `count` (1 to 8) of the eight digits `text` at `dst`, and bytes after them
// up to eight in all (0, or digits when count is 8).
inline void put_last_of_eight(char *dst, std::uint64_t text, int count) {
    const int skip = 8 * (8 - count);
    text = little_endian ? text >> skip : text << skip;
    std::memcpy(dst, &text, 8);
}

// The number of decimal digits of `v` < 10^8 (1 for 0), without a branch.
inline int digit_count(std::uint32_t v) {
    return 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) + (v >= 100000) +
           (v >= 1000000) + (v >= 10000000);
}

constexpr std::uint64_t power10[] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};

// "%.<D>f" of `v`, 0 <= D <= 9: the exact binary value rounded to D decimals, ties to even,
// with a minus sign whenever the sign bit is set (so "-0.000000" and "-nan"). A float is
// m * 2^e with an integer m below 2^24: for e >= 0 it is an integer of at most 128 bits
// (64 up to e = 40); otherwise the value in units of 10^-D is m * 10^D / 2^-e, and
// m * 10^D < 2^54 makes that division exact in 64-bit integers. The common case, a whole
// part below 10^8, takes no branch that depends on the value's digits: the whole part is
// formed as eight digits and its leading zeros are skipped by where the digits are copied.
// `dst` must hold 64 bytes.
template <int D> std::size_t fixed(char *dst, float v) {
    constexpr std::uint64_t scale = power10[D];
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char *p = dst;
    *p = '-';
    p += bits >> 31;
    const std::uint32_t biased = (bits >> 23) & 0xffu;
    const std::uint32_t fraction = bits & 0x7fffffu;
    if (biased == 0xffu) {
        std::memcpy(p, fraction != 0 ? "nan" : "inf", 4);
        return static_cast<std::size_t>(p - dst) + 3;
    }
    const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000u);
    const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    std::uint64_t whole = 0, decimals = 0;
    bool long_whole = false; // a whole part of more than eight digits, written already
    if (e >= 0) {
        whole = m << (e > 40 ? 0 : e);
        if (e > 40 || whole >= 100000000) {
            p += e > 40 ? put_digits(p, static_cast<unsigned __int128>(m) << e)
                        : put_digits(p, whole);
            long_whole = true;
        }
    } else {
        // From 2^-63 down the value lies below half a unit of 10^-D (m * 10^D < 2^54): a
        // shift by 63 gives 0 with a remainder below half, as the shift by more would.
        const int k = -e < 63 ? -e : 63;
        const std::uint64_t scaled = m * scale;
        std::uint64_t q = scaled >> k;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
        const std::uint64_t half = std::uint64_t{1} << (k - 1);
        q += static_cast<std::uint64_t>(rest > half) |
             (static_cast<std::uint64_t>(rest == half) & q);
        whole = q / scale;
        decimals = q % scale;
        if (whole >= 100000000) {
            p += put_digits(p, whole);
            long_whole = true;
        }
    }
    if (!long_whole) {
        // The bytes past the digits are written over below.
        const std::uint32_t w = static_cast<std::uint32_t>(whole);
        const int n = digit_count(w);
        if (w < 10000) {
            // Most values: four digits suffice.
            const int skip = 8 * (4 - n);
            const std::uint32_t text =
                little_endian ? four_digits(w) >> skip : four_digits(w) << skip;
            std::memcpy(p, &text, 4);
        } else {
            put_last_of_eight(p, eight_digits(w), n);
        }
        p += n;
    }
    if constexpr (D > 0) {
        *p++ = '.';
        const std::uint32_t d = static_cast<std::uint32_t>(decimals);
        if constexpr (D == 9) {
            *p++ = static_cast<char>('0' + d / 100000000);
            put_last_of_eight(p, eight_digits(d % 100000000), 8);
            p += 8;
        } else {
            if constexpr (D == 6) {
                // Six decimals: a pair and four digits.
                const std::uint64_t text =
                    little_endian
                        ? pair(d / 10000) | std::uint64_t{four_digits(d % 10000)} << 16
                        : pair(d / 10000) << 48 | std::uint64_t{four_digits(d % 10000)} << 16;
                std::memcpy(p, &text, 8);
            } else {
                put_last_of_eight(p, eight_digits(d), D);
            }
            p += D;
        }
    }
    *p = '\0';
    return static_cast<std::size_t>(p - dst);
}

using Fixed = std::size_t (*)(char *, float);
constexpr Fixed fixed_of[] = {fixed<0>, fixed<1>, fixed<2>, fixed<3>, fixed<4>,
                              fixed<5>, fixed<6>, fixed<7>, fixed<8>, fixed<9>};

} // namespace

std::size_t format_f(char *dst, float v) {
    return fixed<6>(dst, v);
}

std::size_t format_number(char *dst, float v, NumberFormat f) {
    if (!f.significant) return f.digits == 6 ? fixed<6>(dst, v) : fixed_of[f.digits](dst, v);
    // At most 9 significant digits, a sign, a point and an exponent of three digits.
    const int n = std::snprintf(dst, 64, "%.*g", f.digits, static_cast<double>(v));
    return static_cast<std::size_t>(n);
}

std::size_t render(char *dst, const char *fmt, float a, float b) {
    std::size_t n = 0;
    const char *s = fmt;
    for (int used = 0; used < 2;) {
        const char *p = std::strchr(s, '%');
        if (p == nullptr) break;
        if (p[1] != 'f') {
            std::memcpy(dst + n, s, static_cast<std::size_t>(p - s) + 1);
            n += static_cast<std::size_t>(p - s) + 1;
            s = p + 1;
            continue;
        }
        std::memcpy(dst + n, s, static_cast<std::size_t>(p - s));
        n += static_cast<std::size_t>(p - s);
        n += format_f(dst + n, used == 0 ? a : b);
        ++used;
        s = p + 2;
    }
    const std::size_t rest = std::strlen(s);
    std::memcpy(dst + n, s, rest + 1);
    return n + rest;
}

} // namespace clearsky::detail

#include "record/format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace clearsky::detail {

namespace {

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
inline void put_last_digits(char *end, std::uint64_t v, int count) {
    for (; count >= 2; count -= 2) {
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * (v % 100), 2);
        v /= 100;
    }
    if (count == 1) end[-1] = static_cast<char>('0' + v % 10);
}

// The number of decimal digits of `v` (1 for 0).
inline int digit_count(std::uint64_t v) {
    int n = 1;
    for (; v >= 10000; v /= 10000)
        n += 4;
    return n + (v >= 10) + (v >= 100) + (v >= 1000);
}

// Writes the decimal digits of `v` at `dst`; returns their number.
inline std::size_t put_digits(char *dst, std::uint64_t v) {
    const int n = digit_count(v);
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

constexpr std::uint64_t power10[] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};

// "%.<D>f" of `v`, 0 <= D <= 9: the exact binary value rounded to D decimals, ties to even,
// with a minus sign whenever the sign bit is set (so "-0.000000" and "-nan"). A float is
// m * 2^e with an integer m below 2^24: for e >= 0 it is an integer of at most 128 bits
// (64 up to e = 40); otherwise the value in units of 10^-D is m * 10^D / 2^-e, and
// m * 10^D < 2^54 makes that division exact in 64-bit integers.
template <int D> std::size_t fixed(char *dst, float v) {
    constexpr std::uint64_t scale = power10[D];
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char *p = dst;
    if (bits >> 31) *p++ = '-';
    const std::uint32_t biased = (bits >> 23) & 0xffu;
    const std::uint32_t fraction = bits & 0x7fffffu;
    if (biased == 0xffu) {
        std::memcpy(p, fraction != 0 ? "nan" : "inf", 4);
        return static_cast<std::size_t>(p - dst) + 3;
    }
    const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000u);
    const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    std::uint64_t whole = 0, decimals = 0;
    if (e >= 0) {
        if (e > 40) {
            p += put_digits(p, static_cast<unsigned __int128>(m) << e);
        } else {
            p += put_digits(p, m << e);
        }
    } else {
        const int k = -e;
        std::uint64_t q = 0;
        if (k < 64) {
            const std::uint64_t scaled = m * scale;
            q = scaled >> k;
            const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
            const std::uint64_t half = std::uint64_t{1} << (k - 1);
            if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        } // else m * 10^D < 2^54 is below half a unit of 2^-k: the value shows as zero.
        whole = q / scale;
        decimals = q % scale;
        p += put_digits(p, whole);
    }
    if constexpr (D > 0) {
        *p++ = '.';
        put_last_digits(p + D, decimals, D);
        p += D;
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

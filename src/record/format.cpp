#include "record/format.h"

#include <cstdint>
#include <cstring>

namespace clearsky::detail {

// Writes the decimal digits of `v` at `dst`; returns their number.
static std::size_t put_digits(char *dst, std::uint64_t v) {
    char tmp[20];
    char *const end = tmp + sizeof tmp;
    char *p = end;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    const std::size_t n = static_cast<std::size_t>(end - p);
    std::memcpy(dst, p, n);
    return n;
}

// The same for an integer of up to 128 bits, 19 digits at a time from the right.
static std::size_t put_digits(char *dst, unsigned __int128 v) {
    const std::uint64_t e19 = 10000000000000000000u;
    if (v < e19) return put_digits(dst, static_cast<std::uint64_t>(v));
    std::size_t n = put_digits(dst, v / e19);
    std::uint64_t low = static_cast<std::uint64_t>(v % e19);
    for (int i = 18; i >= 0; --i) {
        dst[n + static_cast<std::size_t>(i)] = static_cast<char>('0' + low % 10);
        low /= 10;
    }
    return n + 19;
}

std::size_t format_f(char *dst, float v) {
    // "%f" shows the exact binary value rounded to six decimals, ties to even, with a minus
    // sign whenever the sign bit is set (so "-0.000000" and "-nan"). A float is m * 2^e with
    // an integer m below 2^24: for e >= 0 it is an integer of at most 128 bits; otherwise the
    // value in millionths is m * 10^6 / 2^-e, and m * 10^6 < 2^44 makes that division exact
    // in 64-bit integers.
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::size_t n = 0;
    if (bits >> 31) dst[n++] = '-';
    const std::uint32_t biased = (bits >> 23) & 0xffu;
    const std::uint32_t fraction = bits & 0x7fffffu;
    if (biased == 0xffu) {
        std::memcpy(dst + n, fraction != 0 ? "nan" : "inf", 4);
        return n + 3;
    }
    const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000u);
    const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;

    if (e >= 0) {
        n += put_digits(dst + n, static_cast<unsigned __int128>(m) << e);
        std::memcpy(dst + n, ".000000", 8);
        return n + 7;
    }
    const int k = -e;
    std::uint64_t q = 0;
    if (k < 64) {
        const std::uint64_t scaled = m * 1000000u;
        q = scaled >> k;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << k) - 1);
        const std::uint64_t half = std::uint64_t{1} << (k - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
    } // else m * 10^6 < 2^44 is below half a unit of 2^-k: the value shows as zero.
    std::uint32_t millionths = static_cast<std::uint32_t>(q % 1000000u);
    n += put_digits(dst + n, q / 1000000u);
    dst[n++] = '.';
    for (int i = 5; i >= 0; --i) {
        dst[n + static_cast<std::size_t>(i)] = static_cast<char>('0' + millionths % 10);
        millionths /= 10;
    }
    n += 6;
    dst[n] = '\0';
    return n;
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

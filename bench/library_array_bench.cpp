// Records per second of the library's array form for N times at one site with the sun's
// position derived (one record a minute from 2008-01-01T00:00 UT), on each number of threads
// given, the best of REPEATS runs. The Python benchmark runs it in turn with the package's
// call on the same records.
//
//   library_array_bench RECORDS REPEATS THREADS...   prints "threads records_per_second" lines
#include "clearsky/clearsky.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: library_array_bench RECORDS REPEATS THREADS...\n");
        return 2;
    }
    const std::size_t n = std::strtoull(argv[1], nullptr, 10);
    const int repeats = std::atoi(argv[2]);
    clearsky::Run run;
    run.site = {36.84f, -2.46f, 0.02f, 0, true};
    run.sun = clearsky::Sun::date;
    run.water = clearsky::Water::given;
    std::vector<clearsky::Record> records(n);
    // Minutes since 2008-01-01T00:00 UT, as the package turns datetime64 values into dates.
    static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int year = 2008, month = 1, day = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t minute = i % 1440;
        if (i > 0 && minute == 0) {
            const int length = month_days[month - 1] - (month == 2 && year % 4 != 0 ? 1 : 0);
            if (++day > length) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
        clearsky::Record &r = records[i];
        r.year = static_cast<float>(year);
        r.month = static_cast<float>(month);
        r.day = static_cast<float>(day);
        r.hour = static_cast<float>(static_cast<double>(minute * 60) / 3600.0);
        r.uo = 0.3f;
        r.beta = 0.1f;
        r.w = 1.5f;
        r.p = 1013.25f;
    }
    std::vector<clearsky::Result> results(n);
    for (int a = 3; a < argc; ++a) {
        const unsigned threads = static_cast<unsigned>(std::strtoul(argv[a], nullptr, 10));
        double best = 1e300;
        for (int rep = 0; rep < repeats; ++rep) {
            const auto t0 = std::chrono::steady_clock::now();
            clearsky::evaluate(run, records.data(), n, results.data(), threads);
            const std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
            if (dt.count() < best) best = dt.count();
        }
        std::printf("%u %.0f\n", threads, static_cast<double>(n) / best);
    }
    return 0;
}

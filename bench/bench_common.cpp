/*
 * Times the model and the sun's position on one prepared state each, builds synthetic dated
 * records for the array benchmarks, and starts the benchmark library. Callers register their
 * benchmarks before run_benchmarks, and their reporters pass finished runs through reported to
 * pick one figure per benchmark.
 */
#include "bench_common.h"

#include "model/model.h"
#include "model_cases.h"
#include "record/model_state.h"
#include "site/site.h"

#include <vector>

using namespace clearsky::detail;

void bm_model(benchmark::State &state, int k) {
    ModelState ms;
    // Set up once outside the timed loop, so each iteration reruns the model on the same state.
    set_model_case(ms, model_cases[k]);
    for (auto _ : state) {
        run_model(ms);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(ms.gpar);
}

void bm_sun(benchmark::State &state) {
    ModelState ms;
    set_sun_case(ms);
    for (auto _ : state) {
        universal_time_and_sun(ms);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(ms.z);
}

bool reported(const benchmark::BenchmarkReporter::Run &r) {
    using Run = benchmark::BenchmarkReporter::Run;
    // With repetitions, the individual runs are dropped here and only their median aggregate
    // passes.
    const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
    const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
    return !r.error_occurred && (single || median);
}

int run_benchmarks(int argc, char **argv, benchmark::BenchmarkReporter &reporter) {
    // Defaults first, so that the same options given on the command line take precedence.
    std::vector<char *> args{argv[0]};
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.push_back(interleave);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    // Added after n is taken, so the terminating null is not counted as an argument.
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    // Initialize has removed the options it knows and lowered n, so what remains is unrecognized.
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

std::vector<clearsky::Record> daytime_records(std::size_t count, float year, int first_month,
                                              int months, float first_hour, int hours,
                                              float p_low) {
    // Both months and hours must be positive, since they become divisors below.
    const std::size_t m = static_cast<std::size_t>(months);
    const std::size_t steps = static_cast<std::size_t>(hours) * 100;
    std::vector<clearsky::Record> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        clearsky::Record &r = v[i];
        r.year = year;
        r.month = static_cast<float>(static_cast<std::size_t>(first_month) + i % m);
        // The day advances once per cycle of months: with 6 months, records 0 to 5 get day 1,
        // record 6 gets day 2, and record 168 returns to day 1.
        r.day = static_cast<float>(1 + (i / m) % 28);
        r.hour = first_hour + static_cast<float>(i % steps) / 100;
        r.beta = 0.02f + static_cast<float>(i % 37) * 0.008f;
        r.w = 0.5f + static_cast<float>(i % 50) * 0.05f;
        r.p = p_low + static_cast<float>(i % 100);
    }
    return v;
}

// Benchmarks of the model: one run of run_model per case, the same case's mathematical
// library calls on their own (the least that the record's arithmetic can cost), the same two
// over a minute series, and the time conversion with the sun's position. After the runs a
// table gives, per case and per record of the series, the model's time over the time of its
// library calls.
#include "bench_common.h"
#include "model/model.h"
#include "model_cases.h"
#include "record/model_state.h"
#include "site/site.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] double from_bits(std::uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// One library call with arguments the compiler cannot see through, and a result it must
// keep: the call is made at run time, as the model makes it.
#define LIBM_CALL1(fn, x)                                                                          \
    do {                                                                                           \
        double a_ = (x);                                                                           \
        benchmark::DoNotOptimize(a_);                                                              \
        double r_ = std::fn(a_);                                                                   \
        benchmark::DoNotOptimize(r_);                                                              \
    } while (0)
#define LIBM_CALL2(fn, x, y)                                                                       \
    do {                                                                                           \
        double a_ = (x), b_ = (y);                                                                 \
        benchmark::DoNotOptimize(a_);                                                              \
        benchmark::DoNotOptimize(b_);                                                              \
        double r_ = std::fn(a_, b_);                                                               \
        benchmark::DoNotOptimize(r_);                                                              \
    } while (0)

#include "libm_calls.inc"

using namespace clearsky::detail;

static_assert(sizeof libm_calls / sizeof libm_calls[0] > 0, "no captured cases");

void bm_libm(benchmark::State &state, int k) {
    for (auto _ : state)
        libm_calls[k]();
    state.counters["calls"] = libm_call_counts[k];
}

// One pass of run_model over the minute series, each record from its state before the model
// as a table run starts each record anew; and the library calls of that pass alone.
void bm_series(benchmark::State &state) {
    const std::vector<ModelState> series = minute_series();
    ModelState ms;
    for (auto _ : state) {
        for (const ModelState &record : series) {
            copy_state(ms, record); // as the pipeline starts a record
            run_model(ms);
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(ms.gpar);
}
void bm_series_libm(benchmark::State &state) {
    for (auto _ : state)
        libm_series_calls();
    state.counters["calls"] = static_cast<double>(libm_series_call_count) / minute_series_length;
}

// The console report, and afterwards the table of ratios from the medians of the
// repetitions (or the single run when there are none). The ratios use CPU time, which
// another program taking turns on the same core does not lengthen.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (reported(r)) ns_[r.run_name.function_name] = r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %14s %16s %6s %7s\n", "CPU time per record", "model [ns]",
                    "library [ns]", "calls", "ratio");
        for (int k = 0; k < model_case_count; ++k) {
            const std::string name = model_cases[k].name;
            const auto m = ns_.find("model/" + name);
            const auto l = ns_.find("libm_calls/" + name);
            if (m == ns_.end() || l == ns_.end()) continue;
            std::printf("%-22s %14.1f %16.1f %6d %7.2f\n", name.c_str(), m->second, l->second,
                        libm_call_counts[k], m->second / l->second);
        }
        const auto m = ns_.find("model/minute_series");
        const auto l = ns_.find("libm_calls/minute_series");
        if (m != ns_.end() && l != ns_.end()) {
            const double per_model = m->second / minute_series_length;
            const double per_libm = l->second / minute_series_length;
            std::printf("%-22s %14.1f %16.1f %6.1f %7.2f   (target at most 1.5)\n",
                        "minute series, each", per_model, per_libm,
                        static_cast<double>(libm_series_call_count) / minute_series_length,
                        per_model / per_libm);
        }
        const auto sun = ns_.find("sun_position");
        if (sun != ns_.end()) std::printf("\n%-22s %14.1f\n", "sun_position", sun->second);
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> ns_;
};

} // namespace

int main(int argc, char **argv) {
    if (static_cast<int>(sizeof libm_calls / sizeof libm_calls[0]) != model_case_count) {
        std::fprintf(stderr, "model_bench: the captured library calls are out of date\n");
        return 1;
    }
    // Seven repetitions of each, run in random order so that a change in the load of a shared
    // machine falls on the model and on its library calls alike; the medians are reported.
    const auto setup = [](benchmark::internal::Benchmark *b) {
        b->Repetitions(7)->DisplayAggregatesOnly(true)->MinTime(0.1);
    };
    for (int k = 0; k < model_case_count; ++k) {
        const std::string name = model_cases[k].name;
        setup(benchmark::RegisterBenchmark(("model/" + name).c_str(), bm_model, k));
        setup(benchmark::RegisterBenchmark(("libm_calls/" + name).c_str(), bm_libm, k));
    }
    setup(benchmark::RegisterBenchmark("model/minute_series", bm_series));
    setup(benchmark::RegisterBenchmark("libm_calls/minute_series", bm_series_libm));
    setup(benchmark::RegisterBenchmark("sun_position", bm_sun));

    RatioReporter reporter;
    return run_benchmarks(argc, argv, reporter);
}

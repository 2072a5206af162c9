// Benchmark of the typical atmosphere against a record's evaluation: the CPU time per record of
// typical_atmosphere for each record's site and date, beside that of the library's array form
// on one thread for the same daytime records. After the runs a line gives the ratio and its
// target (at most 5 % of a record's time).
#include "atmosphere/typical.h"
#include "bench_common.h"
#include "clearsky/clearsky.hpp"
#include "pipeline/evaluate_record.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRecords = 200000;

// A minute series of daytime records (6 to 18 h of the clock) from 1 January 2008, in order, as
// a user's time series comes: one date for 720 records in a row.
const std::vector<clearsky::Record> &records() {
    static const std::vector<clearsky::Record> all = [] {
        const int length[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        std::vector<clearsky::Record> v;
        v.reserve(kRecords);
        for (int m = 1; m <= 12 && v.size() < kRecords; ++m)
            for (int d = 1; d <= length[m - 1] && v.size() < kRecords; ++d)
                for (int minute = 6 * 60; minute < 18 * 60 && v.size() < kRecords; ++minute) {
                    clearsky::Record r;
                    r.year = 2008;
                    r.month = static_cast<float>(m);
                    r.day = static_cast<float>(d);
                    r.hour = static_cast<float>(minute) / 60;
                    r.beta = 0.1f;
                    r.w = 1.5f;
                    v.push_back(r);
                }
        return v;
    }();
    return all;
}

clearsky::Run run() {
    clearsky::Run r;
    r.sun = clearsky::Sun::date;
    r.site = {40, -105.2f, 1600, -7, false};
    return r;
}

// The array form on one thread; with `typical`, every input the typical atmosphere gives is
// taken from it (the pipeline's own typical step, with its kept values), else as given.
void bm_evaluate(benchmark::State &state, bool typical) {
    const std::vector<clearsky::Record> &in = records();
    std::vector<clearsky::Result> out(in.size());
    clearsky::Run r = run();
    if (typical) r.typical = clearsky::every_typical_input;
    for (auto _ : state) {
        clearsky::evaluate(r, in.data(), in.size(), out.data(), 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// The dates of an hourly time series from 1 January 2008: 24 records a day.
struct Date {
    int year, month, day;
};
const std::vector<Date> &hourly_dates() {
    static const std::vector<Date> all = [] {
        const int length[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        std::vector<Date> v;
        for (int year = 2008; v.size() < kRecords; ++year)
            for (int m = 1; m <= 12 && v.size() < kRecords; ++m)
                for (int d = 1; d <= length[m - 1] - (m == 2 && year % 4 != 0); ++d)
                    for (int h = 0; h < 24 && v.size() < kRecords; ++h)
                        v.push_back({year, m, d});
        return v;
    }();
    return all;
}

// The typical atmosphere of every record of an hourly series at one site (the site's
// latitude, longitude and km, the record's date), as a client filling the inputs a record
// lacks computes it: with `cached`, through a cache of the last call, as a caller that
// evaluates records in order keeps one per thread; else each call computed afresh.
void bm_typical(benchmark::State &state, bool cached) {
    const std::vector<Date> &in = hourly_dates();
    std::vector<clearsky::detail::TypicalAtmosphere> out(in.size());
    const clearsky::Run r = run();
    const double km = clearsky::detail::altitude_km(r.site.altitude);
    for (auto _ : state) {
        clearsky::detail::TypicalAtmosphereCache cache;
        for (std::size_t k = 0; k < in.size(); ++k)
            out[k] =
                cached ? cache(r.site.latitude, r.site.longitude, km, in[k].year, in[k].month,
                               in[k].day)
                       : clearsky::detail::typical_atmosphere(r.site.latitude, r.site.longitude, km,
                                                              in[k].year, in[k].month, in[k].day);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (reported(r))
                cpu_[r.run_name.function_name] =
                    r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (cpu_.count("typical/cached") == 0 || cpu_.count("typical/each_call") == 0 ||
            cpu_.count("evaluate") == 0 || cpu_.count("evaluate/typical") == 0)
            return;
        const double with_typical = cpu_["evaluate/typical"] / kRecords;
        const double series = cpu_["typical/cached"] / kRecords;
        const double grid = cpu_["typical/each_call"] / kRecords;
        const double record = cpu_["evaluate"] / kRecords;
        std::printf("\nCPU time per record                          [ns]\n");
        std::printf("evaluate, array form, one thread          %8.1f\n", record);
        std::printf("evaluate, every input typical             %8.1f   %+.1f %% of a record "
                    "(target at most 5 %%)\n",
                    with_typical, 100.0 * (with_typical - record) / record);
        std::printf("typical atmosphere, cached, hourly series  %8.1f   %.1f %% of a record\n",
                    series, 100.0 * series / record);
        std::printf("typical atmosphere, each call computed    %8.1f   %.1f %% of a record\n", grid,
                    100.0 * grid / record);
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> cpu_; // CPU time of one iteration [ns]
};

} // namespace

int main(int argc, char **argv) {
    records(); // made before any timing
    hourly_dates();
    for (auto *b : {benchmark::RegisterBenchmark("evaluate", bm_evaluate, false),
                    benchmark::RegisterBenchmark("evaluate/typical", bm_evaluate, true),
                    benchmark::RegisterBenchmark("typical/cached", bm_typical, true),
                    benchmark::RegisterBenchmark("typical/each_call", bm_typical, false)})
        b->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->MinTime(0.3);
    RatioReporter reporter;
    return run_benchmarks(argc, argv, reporter);
}

// Benchmark of the library's array form: 1,000,000 daytime records at one site with the sun's
// position derived, on one thread against the model (run_model on the worked record) and the
// sun's position (universal_time_and_sun and solar_position) measured in the same run, and on
// several threads against one. After the runs a table gives the ratios and their targets.
#include "bench_common.h"
#include "clearsky/clearsky.hpp"
#include "model/model.h"
#include "model_cases.h"
#include "platform/cores.h"
#include "record/model_state.h"
#include "site/site.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace clearsky::detail;

namespace {

constexpr std::size_t kRecords = 1000000;

// Records from 9 to 15 h local time, April to September, at 40 N, 105.2 W, 1.6 km: every one is
// modelled (the sun above the horizon), with turbidity, water and pressure varying.
const std::vector<clearsky::Record> &records() {
    static const std::vector<clearsky::Record> all =
        daytime_records(kRecords, 2008, 4, 6, 9, 6, 800);
    return all;
}

clearsky::Run run() {
    clearsky::Run r;
    r.sun = clearsky::Sun::date;
    r.site = {40, -105.2f, 1.6f, -7, false};
    return r;
}

void bm_evaluate(benchmark::State &state) {
    const std::vector<clearsky::Record> &in = records();
    std::vector<clearsky::Result> out(in.size());
    const clearsky::Run r = run();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        clearsky::evaluate(r, in.data(), in.size(), out.data(), threads);
        benchmark::ClobberMemory();
    }
    int modelled = 0;
    for (const clearsky::Result &x : out)
        modelled += x.status == clearsky::Status::ok ? 1 : 0;
    if (modelled != static_cast<int>(out.size())) state.SkipWithError("a record was not modelled");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// The console report, then the table of ratios from the medians of the repetitions. One
// thread is compared in CPU time per record; several threads in records per second of wall
// time.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (!reported(r)) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            // In nanoseconds whatever the unit shown.
            const double ns = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            cpu_[name] = r.GetAdjustedCPUTime() * ns;
            if (name.rfind("evaluate/", 0) == 0)
                threads_[std::stoi(name.substr(9))] = r.GetAdjustedRealTime() * ns;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto model = cpu_.find("model/record_A");
        const auto sun = cpu_.find("sun_position");
        const auto one = cpu_.find("evaluate/1");
        if (model == cpu_.end() || sun == cpu_.end() || one == cpu_.end()) return;
        const double per_record = one->second / kRecords;
        const double sum = model->second + sun->second;
        std::printf("\nCPU time per record        [ns]\n");
        std::printf("model (worked record)    %8.1f\n", model->second);
        std::printf("sun position             %8.1f\n", sun->second);
        std::printf("evaluate, one thread     %8.1f   %.2f x their sum (target at most 1.15)\n",
                    per_record, per_record / sum);
        const double one_rate = kRecords / (threads_[1] * 1e-9);
        std::printf("\n%-8s %14s %10s %8s\n", "threads", "records/s", "speed-up", "target");
        for (const auto &[n, ns] : threads_) {
            const double rate = kRecords / (ns * 1e-9);
            std::printf("%-8d %14.0f %10.2f", n, rate, rate / one_rate);
            if (n > 1) std::printf(" %8.2f", 0.85 * n);
            std::printf("\n");
        }
        std::fflush(stdout);
    }

  private:
    std::map<std::string, double> cpu_; // CPU time [ns]
    std::map<int, double> threads_;     // wall time of the array form on that many threads [ns]
};

} // namespace

int main(int argc, char **argv) {
    records(); // made before any timing
    const auto setup = [](benchmark::internal::Benchmark *b) {
        b->Repetitions(5)->DisplayAggregatesOnly(true);
    };
    setup(benchmark::RegisterBenchmark("model/record_A", bm_model, 0)->MinTime(0.1));
    setup(benchmark::RegisterBenchmark("sun_position", bm_sun)->MinTime(0.1));
    benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark("evaluate", bm_evaluate);
    setup(b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5));
    std::vector<unsigned> counts{1, 2, 4, 8, usable_cores()};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    for (unsigned n : counts)
        if (n <= usable_cores()) b->Arg(n);

    RatioReporter reporter;
    return run_benchmarks(argc, argv, reporter);
}

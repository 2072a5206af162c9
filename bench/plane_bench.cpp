// Benchmark of the tilted plane: the library's array form on one thread over 200,000 daytime
// records with the sun's position derived, without a plane and with a plane by each sky model,
// in the same run. After the runs a table gives the cost of a record with a plane against one
// without.
#include "bench_common.h"
#include "clearsky/clearsky.hpp"
#include "pipeline/geometry.h"
#include "pipeline/pipeline.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace clearsky::detail;

namespace {

constexpr std::size_t kRecords = 200000;

// Records from 8 to 16 h local time, March to October, at 40 N, 3.7 W: every one is modelled.
const std::vector<clearsky::Record> &records() {
    static const std::vector<clearsky::Record> all =
        daytime_records(kRecords, 2024, 3, 8, 8, 8, 900);
    return all;
}

// arg 0: no plane; 1, 2, 3: a plane with the isotropic, Hay-Davies and Perez sky.
void bm_plane(benchmark::State &state) {
    clearsky::Run run;
    run.sun = clearsky::Sun::date;
    run.site = {40, -3.7f, 0.6f, 1, false};
    const int model = static_cast<int>(state.range(0));
    if (model > 0) {
        run.plane = clearsky::Plane{30, 180};
        run.transposition = static_cast<clearsky::Transposition>(model - 1);
    }
    const std::vector<clearsky::Record> &in = records();
    std::vector<clearsky::Result> out(in.size());
    for (auto _ : state) {
        clearsky::evaluate(run, in.data(), in.size(), out.data(), 1);
        benchmark::ClobberMemory();
    }
    for (const clearsky::Result &x : out)
        if (x.status != clearsky::Status::ok) state.SkipWithError("a record was not modelled");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// The plane's step alone, by sky model `arg` (1, 2, 3), on a record the pipeline has modelled:
// what a plane adds to a record, measured without the record's own cost and its noise.
void bm_plane_step(benchmark::State &state) {
    ModelState ms;
    start_run(ms, true, false, false, 40, -3.7f, 0.6f, 1, ms.und);
    ms.year = 2024;
    ms.month = 5;
    ms.day = 12;
    ms.hour = 10.5f;
    ms.uo = 0.3f;
    ms.beta = 0.08f;
    ms.alfa1 = ms.alfa2 = 1.3f;
    ms.pi01 = 0.95f;
    ms.pi02 = 0.9f;
    ms.w = 1.5f;
    ms.p = 950;
    ms.rog = 0.2f;
    if (run_record(ms) != RecordOutcome::ok) state.SkipWithError("the record was not modelled");
    const SkyDiffuse model = static_cast<SkyDiffuse>(state.range(0) - 1);
    float tilt = 30;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tilt);
        const RecordGeometry g = record_geometry_of(ms, true, RecordOutcome::ok);
        RecordPlane p = record_plane_of(ms, g, RecordOutcome::ok, tilt, 180, model);
        benchmark::DoNotOptimize(p);
    }
}

const char *const kNames[] = {"no plane", "isotropic", "haydavies", "perez"};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (!reported(r)) continue;
            const double ns = 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const int k = std::stoi(r.run_name.args);
            if (r.run_name.function_name == "plane_step") {
                step_[k] = r.GetAdjustedCPUTime() * ns;
            } else {
                cpu_[k] = r.GetAdjustedCPUTime() * ns / kRecords;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (cpu_.count(0) == 0) return;
        std::printf("\nCPU time per record, one thread [ns]\n");
        for (const auto &[k, ns] : cpu_) {
            std::printf("%-10s %8.1f", kNames[k], ns);
            if (k > 0) std::printf("   %.3f x no plane (target at most 1.25)", ns / cpu_[0]);
            std::printf("\n");
        }
        std::printf("\nThe plane's step alone [ns], and a record with it against one without\n");
        for (const auto &[k, ns] : step_)
            std::printf("%-10s %8.1f   %.3f x\n", kNames[k], ns, (cpu_[0] + ns) / cpu_[0]);
        std::fflush(stdout);
    }

  private:
    std::map<int, double> cpu_;  // per record of the array form [ns]
    std::map<int, double> step_; // the plane's step [ns]
};

} // namespace

int main(int argc, char **argv) {
    records();
    benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark("plane", bm_plane);
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->MinTime(0.3);
    for (int k = 0; k < 4; ++k)
        b->Arg(k);
    benchmark::internal::Benchmark *step =
        benchmark::RegisterBenchmark("plane_step", bm_plane_step);
    step->Repetitions(5)->DisplayAggregatesOnly(true)->MinTime(0.1);
    for (int k = 1; k < 4; ++k)
        step->Arg(k);
    RatioReporter reporter;
    return run_benchmarks(argc, argv, reporter);
}

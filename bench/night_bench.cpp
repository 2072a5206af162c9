// Benchmark of a global grid's night records through the pipeline on one thread: a block of one
// degree at six hourly steps from 2008-03-01 00 h UT, each record at a site of its own, only
// the records whose sun is below the horizon, with GHI, DNI and DHI asked for. Arg 1: the
// apparent zenith angle of such a record wanted (every client's default); arg 0: not wanted,
// as a grid that asks only for the irradiance runs, where the sun's height alone decides it.
#include "pipeline/evaluate_record.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace clearsky::detail;

namespace {

struct Cell {
    SiteValues site;
    float hour;
};

// The grid's cells in the order of its block: time, then latitude, then longitude.
std::vector<Cell> grid() {
    std::vector<Cell> cells;
    for (int h = 0; h < 6; ++h)
        for (int i = 0; i < 180; ++i)
            for (int j = 0; j < 360; ++j)
                cells.push_back(
                    {{-89.5f + static_cast<float>(i), -179.5f + static_cast<float>(j), 0, 0, true},
                     static_cast<float>(h)});
    return cells;
}

RunSetup setup(bool night_zenith) {
    RunSetup run;
    Wanted wanted;
    wanted.geometry = false;
    wanted.aod = false;
    wanted.illuminance_par = false;
    wanted.night_zenith = night_zenith;
    setup_run(run, true, false, {0, 0, 0, 0, true}, 0, 0, nullptr, SkyDiffuse::isotropic, 0,
              wanted);
    return run;
}

void evaluate(ModelState &ms, Evaluation &e, const RunSetup &run, const Cell &c) {
    RecordSource source;
    source.site = &c.site;
    evaluate_record(
        ms, run, source,
        [&c](ModelState &m) {
            m.year = 2008;
            m.month = 3;
            m.day = 1;
            m.hour = c.hour;
            m.beta = 0.1f;
            m.uo = 0.3f;
            m.w = 1.5f;
        },
        e);
}

// The night cells, as the pipeline with every value wanted finds them.
const std::vector<Cell> &night() {
    static const std::vector<Cell> cells = [] {
        std::vector<Cell> out;
        const RunSetup run = setup(true);
        ModelState ms;
        Evaluation e;
        for (const Cell &c : grid()) {
            evaluate(ms, e, run, c);
            if (e.outcome == RecordOutcome::sun_below_horizon) out.push_back(c);
        }
        return out;
    }();
    return cells;
}

void bm_night(benchmark::State &state) {
    const RunSetup run = setup(state.range(0) != 0);
    const std::vector<Cell> &cells = night();
    ModelState ms;
    Evaluation e;
    for (auto _ : state) {
        for (const Cell &c : cells) {
            evaluate(ms, e, run, c);
            benchmark::DoNotOptimize(e.outcome);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cells.size()));
}

} // namespace

BENCHMARK(bm_night)->Arg(1)->Arg(0)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK_MAIN();

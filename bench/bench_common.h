// What the model benchmarks share: the timed steps of the model and of the sun's position, the
// runs their reports read, and the start of a run with the benchmarks' defaults.
#pragma once

#include "clearsky/clearsky.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

// One run of run_model on model case `k`.
void bm_model(benchmark::State &state, int k);

// One universal_time_and_sun with the sun's position, on the dated record of set_sun_case.
void bm_sun(benchmark::State &state);

// Whether a report reads `run`: the median of its repetitions, or the single run when there
// are none.
bool reported(const benchmark::BenchmarkReporter::Run &run);

// Runs the registered benchmarks in random order (so that a change in the load of a shared
// machine falls on all of them alike) with the command line's options, and `reporter`. Returns
// the exit status.
int run_benchmarks(int argc, char **argv, benchmark::BenchmarkReporter &reporter);

// `count` dated records for a site where all of them fall in daylight: the year `year`, the
// months `first_month` to `first_month` + `months` - 1 in turn, days 1 to 28, and hours from
// `first_hour` over `hours` hours in steps of 0.01 h; turbidity, water and pressure (from
// `p_low` hPa over 100 hPa) vary from record to record.
std::vector<clearsky::Record> daytime_records(std::size_t count, float year, int first_month,
                                              int months, float first_hour, int hours, float p_low);

#!/usr/bin/python3
"""Records per second of clearsky.irradiance against the library's own array form, in one
run: 1,000,000 times at one site (one a minute from 2008-01-01T00:00 UT), the sun's position
derived, on one thread and on every core; and the peak memory of the call beyond its inputs
and outputs.

    PYTHONPATH=build/python bench/python_bench.py build/python/library_array_bench

BENCH_CPU=n pins the one-thread runs to core n; ROUNDS=n sets the runs of each (5).
"""

import os
import subprocess
import sys
import time

import numpy as np

import clearsky

N = int(os.environ.get("RECORDS", 1_000_000))
SITE = dict(latitude=np.float32(36.84), longitude=np.float32(-2.46), elevation=np.float32(0.02))
VALUES = dict(beta=0.1, ozone=0.3, precipitable_water=1.5, pressure=1013.25)


def times():
    return (np.datetime64("2008-01-01T00:00", "m") + np.arange(N)).astype("datetime64[ns]")


def python_rate(t, threads):
    start = time.perf_counter()
    clearsky.irradiance(t, threads=threads, **SITE, **VALUES)
    return N / (time.perf_counter() - start)


def library_rate(program, threads, cpu):
    pin = ["taskset", "-c", cpu] if cpu else []
    out = subprocess.run(pin + [program, str(N), "1", str(threads)], capture_output=True,
                         text=True, check=True).stdout
    return float(out.split()[1])


def rates(program, threads, cpu, rounds):
    """The best records/s of the library and of the package, run in turn."""
    everywhere = os.sched_getaffinity(0)
    t = times()
    library = python = 0.0
    for _ in range(rounds):
        library = max(library, library_rate(program, threads, cpu))
        if cpu:
            os.sched_setaffinity(0, {int(cpu)})
        python = max(python, python_rate(t, threads))
        os.sched_setaffinity(0, everywhere)
    return library, python


def status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def memory_beyond(threads):
    """Peak resident memory of one call above what it held before, less its outputs [MiB]."""
    t = times()
    clearsky.irradiance(t[:10000], threads=threads, **SITE, **VALUES)  # pages of the code
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # the peak starts again from the current resident size
    before = status_kib("VmRSS")
    result = clearsky.irradiance(t, threads=threads, **SITE, **VALUES)
    peak = status_kib("VmHWM")
    outputs = sum(np.asarray(v).nbytes for v in result.values()) / 1024
    return (peak - before - outputs) / 1024, outputs / 1024


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--memory":
        print("%.1f %.1f" % memory_beyond(int(sys.argv[2])))
        return
    program = sys.argv[1]
    cores = len(os.sched_getaffinity(0))
    cpu = os.environ.get("BENCH_CPU", "")  # the one-thread runs pinned to this core
    rounds = int(os.environ.get("ROUNDS", 5))
    library, python = {}, {}
    library[1], python[1] = rates(program, 1, cpu, rounds)
    library[cores], python[cores] = rates(program, cores, "", rounds)
    memory = {}
    for threads in (1, cores):
        done = subprocess.run([sys.executable, __file__, "--memory", str(threads)],
                              capture_output=True, text=True, check=True)
        memory[threads] = tuple(float(v) for v in done.stdout.split())

    print(f"clearsky.irradiance, {N:,} times at one site, sun derived, {cores} cores; "
          f"best of {rounds} runs in turn" + (f", one thread on core {cpu}" if cpu else ""))
    print(f"{'':34}{'records/s':>14}{'ratio':>10}  target")
    print(f"{'library array form, 1 thread':34}{library[1]:14,.0f}")
    print(f"{'Python, 1 thread':34}{python[1]:14,.0f}{library[1] / python[1]:10.3f}"
          "  Python time / library time: at most 1.1")
    print(f"{f'library array form, {cores} threads':34}{library[cores]:14,.0f}"
          f"{library[cores] / library[1]:10.2f}  (times its 1 thread)")
    print(f"{f'Python, {cores} threads':34}{python[cores]:14,.0f}"
          f"{python[cores] / python[1]:10.2f}  times 1 thread, at least "
          f"{0.85 * cores:.2f} (0.85 N)")
    for threads, (beyond, outputs) in memory.items():
        print(f"peak memory beyond inputs and outputs, {threads} thread(s): {beyond:.1f} MiB "
              f"(outputs {outputs:.1f} MiB)")


if __name__ == "__main__":
    main()

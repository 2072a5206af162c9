"""clearsky.irradiance at the limits of its process: memory that runs out gives MemoryError on
any number of threads, and Ctrl-C stops a long call at once with KeyboardInterrupt."""

import os
import subprocess
import sys
import textwrap

import pytest


def run_python(code, timeout=120):
    """Runs `code` in a fresh interpreter with the package of this test run."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, timeout=timeout, env=os.environ.copy())


def test_memory_running_out_is_memory_error():
    # Limits from a little above what the interpreter holds after the import up to room for
    # the whole result, on 15 threads: each call either completes or raises MemoryError, and
    # the interpreter never ends by itself (glibc's "cannot allocate memory for thread-local
    # data" when a thread's first exception finds no memory, a std::terminate).
    code = f"""
        import resource
        import numpy as np
        import clearsky
        with open("/proc/self/status") as f:
            base = next(int(l.split()[1]) for l in f if l.startswith("VmSize:")) * 1024
        hard = resource.getrlimit(resource.RLIMIT_AS)[1]
        n = 1_000_000
        zenith = np.linspace(0, 89, n)
        for extra_mib in [8, 16, 24] + list(range(32, 640, 24)) + [640]:
            resource.setrlimit(resource.RLIMIT_AS, (base + (extra_mib << 20), hard))
            try:
                r = clearsky.irradiance(apparent_zenith=zenith, beta=0.1, ozone=0.3,
                                        precipitable_water=1.5, threads=15)
                assert r["status"].shape == (n,)
                outcome = "ok"
            except MemoryError:
                outcome = "MemoryError"
            resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
            print(extra_mib, outcome, flush=True)
    """
    p = run_python(code)
    assert p.returncode == 0, (p.returncode, p.stdout, p.stderr)
    outcomes = [line.split()[1] for line in p.stdout.splitlines()]
    assert len(outcomes) == 30, p.stdout
    assert outcomes[-1] == "ok"  # the whole result fits in 640 MiB more
    assert "MemoryError" in outcomes  # and not in 8 MiB


@pytest.mark.parametrize("threads", [1, 3])
def test_ctrl_c_stops_a_long_call_at_once(threads):
    # A call of some seconds on one thread, interrupted after an eighth of it at most: the
    # KeyboardInterrupt comes long before the call would have returned. Had the call ignored
    # the signal, Python would raise it only on the call's return, and on one thread that is
    # still some seven eighths of the call away. The measure is the call's own length, so a
    # busy machine that slows both down does not change the outcome.
    code = f"""
        import os, signal, threading, time
        import numpy as np
        import clearsky
        args = dict(latitude=37.1, longitude=-2.4, beta=0.1, ozone=0.3, temp_air=20.0,
                    relative_humidity=50.0)
        def times(n):
            return np.datetime64("2008-06-21T00:00", "s") + np.arange(n).astype("m8[s]")
        start = time.monotonic()
        clearsky.irradiance(times(200_000), threads=1, **args)
        per_record = (time.monotonic() - start) / 200_000
        # about 4 s on one thread, and no more than some 450 MB of results and inputs
        n = min(int(4.0 / per_record), 4_000_000)
        whole = n * per_record  # the call's length on one thread
        delay = min(0.5, whole / 8)
        t = times(n)
        sent = []
        def interrupt():
            time.sleep(delay)
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)
        threading.Thread(target=interrupt).start()
        begun = time.monotonic()
        try:
            clearsky.irradiance(t, threads={threads}, **args)
            print("returned", time.monotonic() - begun, whole)
        except KeyboardInterrupt:
            print("interrupted", time.monotonic() - sent[0], whole)
    """
    p = run_python(code)
    assert p.returncode == 0, (p.returncode, p.stdout, p.stderr)
    word, after, whole = p.stdout.split()
    assert word == "interrupted", p.stdout
    if threads == 1:
        # well before the call's end, which lies at least 7/8 of it after the signal
        assert float(after) < float(whole) / 2, p.stdout

// The number of cores that this process may run on, for the clients that run records on
// several threads. Defined here, in the header, so that a client built against the shared
// library (the Python extension) counts them the same way.
#pragma once

#include <sched.h>
#include <thread>

namespace clearsky::detail {

// The cores of the process's affinity mask, or the machine's when that cannot be read; at
// least 1.
inline unsigned usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

} // namespace clearsky::detail

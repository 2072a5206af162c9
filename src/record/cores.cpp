/*
 * Sizes a thread pool from the calling thread's affinity mask, else from the standard library's
 * hint.
 */
#include "record/cores.h"

#include <sched.h>
#include <thread>

namespace clearsky::detail {

unsigned usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    const unsigned n = std::thread::hardware_concurrency();
    // The hint is 0 when unknown.
    return n > 0 ? n : 1;
}

} // namespace clearsky::detail

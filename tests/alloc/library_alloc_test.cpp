// The array form when memory runs out: an allocation that fails on a worker, or on the calling
// thread after the workers have started, reaches the caller as std::bad_alloc once every thread
// has stopped, instead of ending the program. A program of its own, because it replaces the
// global operator new.
#include "clearsky/clearsky.hpp"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

// The allocation that fails: the `fail_at`-th one (counted from 1) on the threads chosen, or
// none while `fail_at` is 0.
std::atomic<long> fail_at{0};
std::atomic<long> counted{0};
std::atomic<bool> on_caller{false}; // count the calling thread's allocations, else the others'
thread_local bool is_caller = false;

bool should_fail() {
    if (fail_at.load() == 0 || is_caller != on_caller.load()) return false;
    return counted.fetch_add(1) + 1 == fail_at.load();
}

} // namespace

void *operator new(std::size_t n) {
    if (should_fail()) throw std::bad_alloc();
    if (void *p = std::malloc(n > 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(LibraryMemory, AFailedAllocationOnAnyThreadIsThrownToTheCaller) {
    is_caller = true;
    clearsky::Run run;
    // Rejected records: each one's reasons take an allocation of their own.
    std::vector<clearsky::Record> records(200000);
    for (clearsky::Record &r : records) {
        r.z = 30;
        r.beta = -0.1f;
        r.w = 1.5f;
    }
    std::vector<clearsky::Result> results(records.size());
    struct Case {
        const char *name;
        bool caller;
        long at; // the failing allocation of those counted
    };
    // On the caller, its first allocations start the workers: the 50th lies among the records.
    for (const Case &c : {Case{"worker, first", false, 1}, Case{"worker, later", false, 5000},
                          Case{"caller", true, 50}}) {
        SCOPED_TRACE(c.name);
        counted = 0;
        on_caller = c.caller;
        fail_at = c.at;
        EXPECT_THROW(clearsky::evaluate(run, records.data(), records.size(), results.data(), 8),
                     std::bad_alloc);
        fail_at = 0;
        EXPECT_GE(counted.load(), c.at);
    }
    // Afterwards the same call runs to its end.
    clearsky::evaluate(run, records.data(), records.size(), results.data(), 8);
    EXPECT_EQ(results.back().status, clearsky::Status::rejected);
    EXPECT_EQ(results.back().reasons, "beta -0.100000 below 0");
}

} // namespace

// How the array form shares records among threads: blocks of records taken in turn. Defined
// here, in the header, so that the library's array form and the Python extension (which
// converts its arrays block by block) share one scheduler, whether the library is static or
// shared.
#pragma once

#include "platform/cores.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <vector>

namespace clearsky::detail {

// Records taken by a thread at a time: large enough that taking the next block costs nothing
// beside the records, small enough that threads held back by a busy machine delay no other.
constexpr std::size_t kBlock = 4096;

// The threads that run_blocks uses for `count` records when `threads` are asked (0: one per
// usable core): no more than there are blocks, and at least 1.
inline unsigned block_threads(std::size_t count, unsigned threads) {
    const std::size_t asked = threads > 0 ? threads : usable_cores();
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min(asked, blocks)));
}

// Address space kept free while threads start (each thread's stack takes 8 MiB of it by
// default), so that under a limit on memory (ulimit -v, RLIMIT_AS) the threads that start
// leave room for the records: without it a thread could find no memory even for the C++
// runtime's thread-local state, whose failure the system does not report but ends the
// process on.
constexpr std::size_t kStartReserveBytes = std::size_t{32} << 20;

// Calls work(thread, begin, end) once for each block [begin, end) of kBlock records of
// [0, count) (the last block shorter), on `threads` threads: the calling thread is thread 0,
// the others 1 to threads - 1. Each thread takes the next block in turn until none is left, so
// the outcome does not depend on which thread takes which block. A thread that cannot be
// started leaves its blocks to the others. When `work` throws on any thread, no thread takes
// another block; every thread is joined and the first exception is rethrown on the caller.
// Threads start only while kStartReserveBytes stay free beside them; without room for that the
// calling thread takes every block.
template <class Work> void run_blocks(std::size_t count, unsigned threads, const Work &work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_lock;
    std::atomic<bool> go{false};
    auto body = [&](unsigned thread) {
        // Started threads wait until the reserve is given back; then each first takes the C++
        // runtime's thread-local state, which a failure needs when it is thrown and which the
        // system allocates at its first use.
        while (!go.load(std::memory_order_acquire))
            std::this_thread::yield();
        [[maybe_unused]] volatile int taken = std::uncaught_exceptions(); // kept: the call is pure
        try {
            while (!failed.load(std::memory_order_relaxed)) {
                const std::size_t begin = next.fetch_add(kBlock, std::memory_order_relaxed);
                if (begin >= count) return;
                work(thread, begin, std::min(count, begin + kBlock));
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failure_lock);
            if (!failure) failure = std::current_exception();
            failed.store(true, std::memory_order_relaxed);
        }
    };
    std::vector<std::thread> pool;
    void *reserve = threads > 1 ? mmap(nullptr, kStartReserveBytes, PROT_NONE,
                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                                : MAP_FAILED;
    if (reserve != MAP_FAILED) {
        try {
            pool.reserve(threads - 1);
            for (unsigned t = 1; t < threads; ++t)
                pool.emplace_back(body, t);
        } catch (const std::exception &) {
            // No thread (std::system_error) or no memory for its state (std::bad_alloc): the
            // threads that run take every block.
        }
        munmap(reserve, kStartReserveBytes);
    }
    go.store(true, std::memory_order_release);
    body(0);
    for (std::thread &t : pool)
        t.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace clearsky::detail

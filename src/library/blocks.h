// How the array form shares records among threads: blocks of records taken in turn. Defined
// here, in the header, so that the library's array form and the Python extension (which
// converts its arrays block by block) share one scheduler, whether the library is static or
// shared.
#pragma once

#include "record/cores.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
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

// Calls work(thread, begin, end) once for each block [begin, end) of kBlock records of
// [0, count) (the last block shorter), on `threads` threads: the calling thread is thread 0,
// the others 1 to threads - 1. Each thread takes the next block in turn until none is left, so
// the outcome does not depend on which thread takes which block. A thread that cannot be
// started leaves its blocks to the others. When `work` throws on any thread, no thread takes
// another block; every thread is joined and the first exception is rethrown on the caller.
template <class Work> void run_blocks(std::size_t count, unsigned threads, const Work &work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto body = [&](unsigned thread) {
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
    try {
        pool.reserve(threads > 0 ? threads - 1 : 0);
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(body, t);
    } catch (const std::exception &) {
        // No thread (std::system_error) or no memory for its state (std::bad_alloc): the
        // threads that run take every block.
    }
    body(0);
    for (std::thread &t : pool)
        t.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace clearsky::detail

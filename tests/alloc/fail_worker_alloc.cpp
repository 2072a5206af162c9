// Loaded into clearsky-batch with LD_PRELOAD: a global operator new that fails every
// allocation of 1 KiB or more on the threads after the first two that allocate (the calling
// thread and the reader, which starts before the workers are given rows), so that every
// worker runs out of memory on its first chunk while the rows are still read.
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int> threads_seen{0};
thread_local int thread_number = -1;
} // namespace

void *operator new(std::size_t n) {
    if (thread_number < 0) thread_number = threads_seen++;
    if (thread_number >= 2 && n >= 1024) throw std::bad_alloc();
    if (void *p = std::malloc(n > 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

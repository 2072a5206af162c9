#include "batch/pipeline.h"

#include "batch/evaluate.h"
#include "batch/output_file.h"
#include "platform/error_text.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace clearsky::detail {
void fail(const char *text) {
    char line[512];
    const int len = std::snprintf(line, sizeof line, "clearsky-batch: %s\n", text);
    if (len > 0 && write(2, line, std::min(static_cast<std::size_t>(len), sizeof line - 1)) < 0) {
        // Nothing is left to tell it with.
    }
    OutputFile::discard();
    // Other threads may still be running: end without unwinding them.
    _exit(2);
}

void fail_out_of_memory() {
    fail("out of memory: the table is not complete");
}

namespace {

[[noreturn]] void fail_write(int err) {
    char text[256];
    std::snprintf(text, sizeof text, "cannot write the output: %s", error_text(err).c_str());
    fail(text);
}

} // namespace

void write_all(int fd, const char *data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // Messages that standard error does not take are dropped: the rows they are about
            // carry their status in the table, and nothing is left to tell it with.
            if (fd == 2) return;
            fail_write(w < 0 ? errno : EIO);
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

namespace {

// Bytes written to a file of the run's own after which their writing to the disk is started,
// so that the disk works beside the run and the flush at its end finds little left. A disk
// that serves one request at a time is then busy from the first rows on (1,000,000 rows on 13
// workers: 161 ms, against 168 ms without these starts and 163 ms with steps of 8 MiB and
// flushes every 16 MiB).
constexpr std::uint64_t kWriteBehindBytes = std::uint64_t{2} << 20;

// Starts the writing to the disk of the bytes written since it was last started, once they
// are kWriteBehindBytes or more: the range of those bytes alone, not the whole file again.
void write_behind(Output &out) {
    if (!out.write_behind || out.written - out.started < kWriteBehindBytes) return;
    // Only starts the writing: does not wait for it.
    sync_file_range(out.fd, static_cast<off_t>(out.started),
                    static_cast<off_t>(out.written - out.started), SYNC_FILE_RANGE_WRITE);
    out.started = out.written;
}

// Writes the `n` pieces of `parts` in one call where the system takes them at once, so that
// the cache gets pages of the size of all of them; on failure reports it and ends the process
// with status 2.
void write_parts(int fd, iovec *parts, int n) {
    while (n > 0) {
        const ssize_t w = writev(fd, parts, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail_write(w < 0 ? errno : EIO);
        auto left = static_cast<std::size_t>(w);
        while (n > 0 && left >= parts->iov_len) {
            left -= parts->iov_len;
            ++parts;
            --n;
        }
        if (n > 0) {
            parts->iov_base = static_cast<char *>(parts->iov_base) + left;
            parts->iov_len -= left;
        }
    }
}

// Bytes written to a file of the run's own after which they are flushed to the disk, beside the
// run, so that the flush at its end finds little left: the system's flush takes about as long
// as the bytes written since the last one, whatever their writing to the disk had started.
constexpr std::uint64_t kFlushBytes = std::uint64_t{4} << 20;

// A thread that flushes the file to the disk (fdatasync) each time kFlushBytes more have been
// written, while the run goes on. The flush at the end of the run remains the one that counts:
// these only take most of its work ahead.
class BackgroundFlush {
  public:
    // Starts the thread for the file `fd`, and one more that drops the cached pages of the
    // file `replaced` (if not -1); where the system refuses them, the run goes on without.
    BackgroundFlush(int fd, int replaced) : fd_(fd), replaced_(replaced) {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) != 0) return;
        // The threads only wait, flush and drop: a small stack keeps the address space for the
        // chunks under a limit on memory.
        pthread_attr_setstacksize(&attr, std::size_t{64} << 10);
        started_ = pthread_create(&thread_, &attr, run, this) == 0;
        if (replaced_ >= 0) dropping_ = pthread_create(&drop_thread_, &attr, drop, this) == 0;
        pthread_attr_destroy(&attr);
    }
    BackgroundFlush(const BackgroundFlush &) = delete;
    BackgroundFlush &operator=(const BackgroundFlush &) = delete;
    ~BackgroundFlush() { finish(); }

    // The file now holds `bytes` written bytes.
    void written(std::uint64_t bytes) {
        if (!started_ || bytes - asked_ < kFlushBytes) return;
        asked_ = bytes;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_;
        }
        cv_.notify_one();
    }

    // Waits for a flush under way and ends the thread. Returns the error number of a flush
    // that failed, or 0: the system tells a failed write to one flush only, so that the flush
    // at the end would not see it again.
    int finish() {
        if (started_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                stop_ = true;
            }
            cv_.notify_one();
            pthread_join(thread_, nullptr);
            started_ = false;
        }
        if (dropping_) {
            pthread_join(drop_thread_, nullptr);
            dropping_ = false;
        }
        return error_;
    }

  private:
    // The file that the table replaces is freed by the rename at the end of the run, which
    // would first drop its cached pages there (about 9 ms for 100 MB). Dropped beside the run,
    // they leave its contents as they are; on a thread of their own, so that the first flushes
    // do not wait for them (about 4 ms sooner at the end on 13 workers than on the flushing
    // thread).
    static void *drop(void *self) {
        posix_fadvise(static_cast<BackgroundFlush *>(self)->replaced_, 0, 0, POSIX_FADV_DONTNEED);
        return nullptr;
    }

    static void *run(void *self) {
        static_cast<BackgroundFlush *>(self)->flush_loop();
        return nullptr;
    }

    void flush_loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || requests_ > 0; });
            if (stop_) return;
            requests_ = 0;
            lock.unlock();
            int err = 0;
            while (fdatasync(fd_) != 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            lock.lock();
            if (err != 0 && error_ == 0) error_ = err;
        }
    }

    const int fd_;
    const int replaced_;
    bool started_ = false;
    pthread_t thread_{};
    pthread_t drop_thread_{};
    bool dropping_ = false;
    std::uint64_t asked_ = 0; // bytes written when a flush was last asked for (writer's own)
    std::mutex mutex_;
    std::condition_variable cv_;
    unsigned requests_ = 0;
    bool stop_ = false;
    int error_ = 0;
};

// Counts a written chunk and writes its messages.
void chunk_written(const Chunk &chunk, RunCount &count, Progress &progress) {
    if (!chunk.messages.empty()) {
        progress.clear();
        write_all(2, chunk.messages.data(), chunk.messages.size());
    }
    count.rows += chunk.rows;
    count.invalid += chunk.invalid;
    count.replaced.add(chunk.replaced);
    progress.update(count.rows, chunk.input_end);
}

// The output has `bytes` more bytes written.
void output_grew(Output &out, std::uint64_t bytes, BackgroundFlush *flush) {
    out.written += bytes;
    write_behind(out);
    if (flush != nullptr) flush->written(out.written);
}

void write_chunk(const Chunk &chunk, Output &out, RunCount &count, Progress &progress,
                 BackgroundFlush *flush) {
    write_all(out.fd, chunk.out.data(), chunk.out.size());
    output_grew(out, chunk.out.size(), flush);
    chunk_written(chunk, count, progress);
}

// Chunks that the writer takes at once, when they are done, into a file of the run's own: one
// write of several chunks costs the system less for each byte than a write of each (about 1 MB
// against 230 kB: a sixth less).
constexpr std::size_t kChunksPerWrite = 8;

// Bytes that the chunks of a run may hold at once (their input rows, output lines and
// messages, read ahead or written and kept for reuse), whatever the number of threads: reading
// waits while they hold more, unless no chunk is in flight.
constexpr std::size_t kHeldBytes = std::size_t{64} << 20;

// Address space that the chunks of a run need beside the threads' stacks: the bytes held and
// the reader's buffer, with room for the allocator's own.
constexpr std::size_t kRowReserveBytes = kHeldBytes / 2 + (std::size_t{16} << 20);

// The bytes that `chunk` holds, or will hold once evaluated: its output takes room for twice
// its input when evaluated (see evaluate_chunk).
std::size_t footprint(const Chunk &chunk) {
    return chunk.raw.capacity() + std::max(chunk.out.capacity(), 2 * chunk.raw.size() + 4096) +
           chunk.messages.capacity() + chunk.faults.capacity() * sizeof(ChunkFault);
}

// Chunks handed out to the workers, kept in input order until written.
struct Slot {
    std::unique_ptr<Chunk> chunk;
    std::size_t counted = 0; // the chunk's bytes as counted in Pool::held_
    bool done = false;
};

class Pool {
  public:
    // Starts the reading thread and up to `jobs` workers. The system may refuse threads (a
    // limit on memory or on processes): the run then goes on with the workers that started,
    // or without the pool, on the calling thread alone, when the reader or every worker was
    // refused. The reader waits for the word to go, so that no row is read before then.
    Pool(CsvInput &in, const Plan &plan, unsigned jobs)
        : in_(in), plan_(plan), max_in_flight_(4 * static_cast<std::size_t>(jobs)) {
        // Under a limit on memory (ulimit -v) every thread's stack takes address space (8 MiB
        // by default): threads start only while this much stays free for the chunks, held
        // aside until they have started. Without room for it the run takes one thread.
        void *reserve = mmap(nullptr, kRowReserveBytes, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserve == MAP_FAILED) {
            stop();
            return;
        }
        try {
            workers_.reserve(jobs);
            reader_ = std::thread([this] { read(); });
            for (unsigned i = 0; i < jobs; ++i) {
                workers_.emplace_back([this] { work(); });
                std::lock_guard<std::mutex> lock(mutex_);
                ++live_;
            }
        } catch (const std::exception &) {
            // Whatever started is used.
        }
        munmap(reserve, kRowReserveBytes);
        if (!reader_.joinable() || workers_.empty()) {
            stop();
            return;
        }
        started_ = workers_.size();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            go_ = true;
        }
        space_cv_.notify_one();
    }

    bool started() const { return go_; }
    std::size_t workers() const { return started_; }
    // Workers that ran out of memory and stopped, leaving their chunk to the others.
    std::size_t stopped() const { return stopped_; }

    // Runs on the calling thread: writes the chunks as they are done, in input order. When no
    // worker is left, it evaluates them itself.
    void write(Output &out, RunCount &count, Progress &progress, BackgroundFlush *flush) {
        try {
            write_chunks(out, count, progress, flush);
        } catch (const std::bad_alloc &) {
            // The threads still run: the run cannot unwind past them.
            fail_out_of_memory();
        }
        reader_.join();
        for (std::thread &w : workers_)
            w.join();
        workers_.clear();
    }

  private:
    void write_chunks(Output &out, RunCount &count, Progress &progress, BackgroundFlush *flush) {
        // Into a file of the run's own the chunks done at the front go in one write, their
        // messages after it; elsewhere (a terminal, a pipe) each chunk's lines go before its
        // messages as they come.
        const std::size_t most = out.write_behind ? kChunksPerWrite : 1;
        std::unique_ptr<Slot> batch[kChunksPerWrite];
        for (;;) {
            std::size_t taken = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                done_cv_.wait(lock, [this] {
                    return (!order_.empty() && order_.front()->done) ||
                           (order_.empty() && input_end_) || (live_ == 0 && !work_.empty());
                });
                if (order_.empty()) break;
                if (!order_.front()->done) {
                    Slot *orphan = work_.front();
                    work_.pop_front();
                    lock.unlock();
                    evaluate_chunk(plan_, *orphan->chunk); // out of memory here ends the run
                    lock.lock();
                    orphan->done = true;
                    continue;
                }
                while (taken < most && !order_.empty() && order_.front()->done) {
                    batch[taken++] = std::move(order_.front());
                    order_.pop_front();
                }
            }
            if (taken == 1) {
                write_chunk(*batch[0]->chunk, out, count, progress, flush);
            } else {
                iovec parts[kChunksPerWrite];
                std::uint64_t bytes = 0;
                for (std::size_t k = 0; k < taken; ++k) {
                    const TextBuffer &text = batch[k]->chunk->out;
                    parts[k].iov_base = const_cast<char *>(text.data());
                    parts[k].iov_len = text.size();
                    bytes += text.size();
                }
                write_parts(out.fd, parts, static_cast<int>(taken));
                output_grew(out, bytes, flush);
                for (std::size_t k = 0; k < taken; ++k)
                    chunk_written(*batch[k]->chunk, count, progress);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (std::size_t k = 0; k < taken; ++k) {
                    Slot &slot = *batch[k];
                    --in_flight_;
                    const std::size_t bytes = footprint(*slot.chunk);
                    held_ = held_ - slot.counted + bytes;
                    if (held_ > kHeldBytes) {
                        held_ -= bytes; // freed, below
                    } else {
                        spare_.push_back(std::move(slot.chunk)); // its memory serves a later chunk
                    }
                }
            }
            for (std::size_t k = 0; k < taken; ++k)
                batch[k].reset();
            space_cv_.notify_one();
        }
    }

    // Ends the threads of a pool that cannot run, before any row is read.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            input_end_ = true;
        }
        work_cv_.notify_all();
        space_cv_.notify_all();
        if (reader_.joinable()) reader_.join();
        for (std::thread &w : workers_)
            w.join();
        workers_.clear();
    }

    void read() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            space_cv_.wait(lock, [this] { return go_ || input_end_; });
            if (!go_) return;
        }
        try {
            read_chunks();
        } catch (const std::bad_alloc &) {
            // The rows read so far are in chunks that cannot all be kept: the table would have
            // a gap.
            fail_out_of_memory();
        }
    }

    void read_chunks() {
        for (;;) {
            std::unique_ptr<Chunk> chunk;
            std::size_t before = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                space_cv_.wait(lock, [this] {
                    return in_flight_ == 0 || (in_flight_ < max_in_flight_ && held_ < kHeldBytes);
                });
                if (!spare_.empty()) {
                    chunk = std::move(spare_.back());
                    spare_.pop_back();
                    before = footprint(*chunk);
                }
            }
            if (!chunk) chunk = std::make_unique<Chunk>();
            const bool more = in_.next_chunk(*chunk);
            auto slot = std::make_unique<Slot>();
            slot->counted = footprint(*chunk);
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = held_ - before + slot->counted;
            if (!more) {
                held_ -= slot->counted;
                input_end_ = true;
                work_cv_.notify_all();
                done_cv_.notify_all();
                return;
            }
            slot->chunk = std::move(chunk);
            work_.push_back(slot.get());
            order_.push_back(std::move(slot));
            ++in_flight_;
            work_cv_.notify_one();
            // With every worker stopped the writer evaluates the chunks, and it may be waiting
            // for this one.
            if (live_ == 0) done_cv_.notify_one();
        }
    }

    void work() {
        for (;;) {
            Slot *slot;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_cv_.wait(lock, [this] { return !work_.empty() || input_end_; });
                if (work_.empty()) return;
                slot = work_.front();
                work_.pop_front();
            }
            try {
                evaluate_chunk(plan_, *slot->chunk);
            } catch (const std::bad_alloc &) {
                // This thread stops and gives its chunk back whole, to be evaluated again by
                // another worker or, when none is left, by the writer.
                Chunk &c = *slot->chunk;
                c.out.clear();
                c.messages.clear();
                c.rows = c.invalid = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    work_.push_front(slot);
                    --live_;
                    ++stopped_;
                }
                work_cv_.notify_one();
                done_cv_.notify_one();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot->done = true;
            }
            done_cv_.notify_one();
        }
    }

    CsvInput &in_;
    const Plan &plan_;
    const std::size_t max_in_flight_;
    std::mutex mutex_;
    std::condition_variable work_cv_, done_cv_, space_cv_;
    std::deque<std::unique_ptr<Slot>> order_;   // in input order; only the writer removes
    std::deque<Slot *> work_;                   // not yet taken by a worker
    std::vector<std::unique_ptr<Chunk>> spare_; // written chunks, for reuse
    std::size_t in_flight_ = 0;
    std::size_t held_ = 0; // bytes of the chunks in flight and spare, as last counted
    std::size_t live_ = 0; // workers still taking chunks
    std::size_t stopped_ = 0;
    std::size_t started_ = 0; // workers started
    bool go_ = false;         // the pool runs: the reader may read
    bool input_end_ = false;
    std::thread reader_;
    std::vector<std::thread> workers_;
};

RunCount evaluate_rows(CsvInput &in, const Plan &plan, Output &out, unsigned jobs,
                       Progress &progress, BackgroundFlush *flush) {
    RunCount count;
    if (jobs > 1) {
        Pool pool(in, plan, jobs);
        if (pool.started()) {
            if (pool.workers() < jobs)
                std::fprintf(stderr, "clearsky-batch: note: %zu of %u threads could be started\n",
                             pool.workers(), jobs);
            pool.write(out, count, progress, flush);
            progress.clear();
            if (pool.stopped() > 0)
                std::fprintf(stderr,
                             "clearsky-batch: note: %zu of %zu threads ran out of memory and "
                             "stopped; the others evaluated their rows\n",
                             pool.stopped(), pool.workers());
            return count;
        }
        std::fprintf(stderr, "clearsky-batch: note: no thread could be started; the rows are "
                             "evaluated on the main thread\n");
    }
    Chunk chunk;
    while (in.next_chunk(chunk)) {
        evaluate_chunk(plan, chunk);
        write_chunk(chunk, out, count, progress, flush);
    }
    progress.clear();
    return count;
}

} // namespace

RunCount run_rows(CsvInput &in, const Plan &plan, Output &out, unsigned jobs, Progress &progress) {
    std::unique_ptr<BackgroundFlush> flush;
    if (out.write_behind) flush = std::make_unique<BackgroundFlush>(out.fd, out.replaced);
    RunCount count = evaluate_rows(in, plan, out, jobs, progress, flush.get());
    if (flush) out.flush_error = flush->finish();
    return count;
}

} // namespace clearsky::detail

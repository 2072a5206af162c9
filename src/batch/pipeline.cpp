#include "batch/pipeline.h"

#include "batch/evaluate.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace clearsky::detail {

void write_all(int fd, const char *data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // Messages that standard error does not take are dropped: the rows they are about
            // carry their status in the table, and nothing is left to tell it with.
            if (fd == 2) return;
            const char *why = std::strerror(w < 0 ? errno : EIO);
            char text[256];
            const int len = std::snprintf(text, sizeof text,
                                          "clearsky-batch: cannot write the output: %s\n", why);
            if (len > 0 && write(2, text, static_cast<std::size_t>(len)) < 0) {
                // Nothing is left to tell it with.
            }
            // Other threads may still be running: end without unwinding them.
            _exit(2);
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

namespace {

void write_chunk(const Chunk &chunk, int out_fd, RunCount &count, Progress &progress) {
    write_all(out_fd, chunk.out.data(), chunk.out.size());
    if (!chunk.messages.empty()) {
        progress.clear();
        write_all(2, chunk.messages.data(), chunk.messages.size());
    }
    count.rows += chunk.rows;
    count.invalid += chunk.invalid;
    count.replaced.add(chunk.replaced);
    progress.update(count.rows, chunk.input_end);
}

// Chunks handed out to the workers, kept in input order until written.
struct Slot {
    std::unique_ptr<Chunk> chunk;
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
        try {
            reader_ = std::thread([this] { read(); });
            for (unsigned i = 0; i < jobs; ++i)
                workers_.emplace_back([this] { work(); });
        } catch (const std::exception &) {
            // Whatever started is used.
        }
        if (!reader_.joinable() || workers_.empty()) {
            stop();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            go_ = true;
        }
        space_cv_.notify_one();
    }

    bool started() const { return go_; }
    std::size_t workers() const { return workers_.size(); }

    // Runs on the calling thread: writes the chunks as they are done, in input order.
    void write(int out_fd, RunCount &count, Progress &progress) {
        for (;;) {
            std::unique_ptr<Slot> slot;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                done_cv_.wait(lock, [this] {
                    return (!order_.empty() && order_.front()->done) ||
                           (order_.empty() && input_end_);
                });
                if (order_.empty()) break;
                slot = std::move(order_.front());
                order_.pop_front();
            }
            write_chunk(*slot->chunk, out_fd, count, progress);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                --in_flight_;
                spare_.push_back(std::move(slot->chunk)); // its memory serves a later chunk
            }
            space_cv_.notify_one();
        }
        reader_.join();
        for (std::thread &w : workers_)
            w.join();
        workers_.clear();
    }

  private:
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
        for (;;) {
            std::unique_ptr<Chunk> chunk;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                space_cv_.wait(lock, [this] { return in_flight_ < max_in_flight_; });
                if (!spare_.empty()) {
                    chunk = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            if (!chunk) chunk = std::make_unique<Chunk>();
            const bool more = in_.next_chunk(*chunk);
            std::lock_guard<std::mutex> lock(mutex_);
            if (!more) {
                input_end_ = true;
                work_cv_.notify_all();
                done_cv_.notify_all();
                return;
            }
            auto slot = std::make_unique<Slot>();
            slot->chunk = std::move(chunk);
            work_.push_back(slot.get());
            order_.push_back(std::move(slot));
            ++in_flight_;
            work_cv_.notify_one();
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
            evaluate_chunk(plan_, *slot->chunk);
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
    bool go_ = false; // the pool runs: the reader may read
    bool input_end_ = false;
    std::thread reader_;
    std::vector<std::thread> workers_;
};

} // namespace

RunCount run_rows(CsvInput &in, const Plan &plan, int out_fd, unsigned jobs, Progress &progress) {
    RunCount count;
    if (jobs > 1) {
        Pool pool(in, plan, jobs);
        if (pool.started()) {
            if (pool.workers() < jobs)
                std::fprintf(stderr, "clearsky-batch: note: %zu of %u threads could be started\n",
                             pool.workers(), jobs);
            pool.write(out_fd, count, progress);
            progress.clear();
            return count;
        }
        std::fprintf(stderr, "clearsky-batch: note: no thread could be started; the rows are "
                             "evaluated on the main thread\n");
    }
    Chunk chunk;
    while (in.next_chunk(chunk)) {
        evaluate_chunk(plan, chunk);
        write_chunk(chunk, out_fd, count, progress);
    }
    progress.clear();
    return count;
}

} // namespace clearsky::detail

#pragma once
// The band thread pool: one process-wide set of threads "raster-band-N", started
// lazily and never ended, that help the thread owning some work (the raster
// thread, or the main thread drawing offscreen or filtering) with its pieces:
// lent jobs (a count of bands and one band function) and drawing batches.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pennon_render_software::engine {

class Work;

// Set on the raster thread and on band threads: objects with GPU copies hand
// them over instead of freeing them there.
inline thread_local bool RASTER_THREAD = false;

// A lent job: bands 0 to count - 1, each run once by whichever thread claims it.
class Lent {
public:
    Lent(std::size_t count, std::function<void(std::size_t)> run);

    std::size_t count() const noexcept { return count_; }

    // Runs bands until none is left to claim. A band that throws still counts
    // as finished; the first exception is kept for wait().
    void work() noexcept;

    // Blocks until every band has finished, then raises the first exception a
    // band threw, on this thread. Spins a little first: the last bands of a
    // short job usually end sooner than a sleeping thread wakes.
    void wait();

private:
    const std::size_t count_;
    std::atomic<std::size_t> next_{0};
    std::mutex lock_;
    std::condition_variable done_;
    std::atomic<std::size_t> finished_{0};
    std::exception_ptr fault_;
    const std::function<void(std::size_t)> run_;
};

// Starts a detached thread named `name` running `body`; an error text when the
// system gives no thread.
std::optional<std::string> start_detached(const std::string& name, std::function<void()> body);

class Pool {
public:
    // Starts a thread running `body` under `name`; an error text when it can't.
    using Starter = std::function<std::optional<std::string>(const std::string& name, std::function<void()> body)>;

    // Threads started with std::thread, detached.
    Pool();
    explicit Pool(Starter starter);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Makes sure up to n band threads run; how many can help: min(n, started).
    std::size_t start(std::size_t n);

    // Asks up to n band threads to work on the job.
    void lend(const std::shared_ptr<Lent>& job, std::size_t n);

    // Asks up to n band threads to work on the batch.
    void offer(const std::shared_ptr<Work>& work, std::size_t n);

    // Entries waiting to be taken (for tests and statistics).
    std::size_t queued();

private:
    using Queued = std::variant<std::shared_ptr<Work>, std::shared_ptr<Lent>>;

    void band_loop();
    void push(const Queued& entry, std::size_t k);

    Starter starter_;
    std::mutex queue_lock_;
    std::condition_variable offered_;
    std::deque<Queued> queue_;
    std::atomic<std::size_t> waiting_{0};  // entries in queue_, read without the lock
    std::size_t sleeping_ = 0;             // threads waiting on offered_, under queue_lock_
    std::mutex spawning_;
    std::size_t started_ = 0;
    bool failed_ = false;
};

// The process-wide pool, made empty on first use and never destroyed.
Pool& pool();

// Runs f once on each item, spread over up to `wanted` band threads with the
// calling thread working too; on the calling thread alone when `wanted` is 0 or
// there are fewer than 2 items. An exception of f is raised here after every
// item has been seen to.
template <class Item, class F>
void each_on_bands(std::vector<Item> items, std::size_t wanted, F&& f) {
    if (wanted == 0 || items.size() < 2) {
        for (auto& item : items) f(std::move(item));
        return;
    }
    struct Slot {
        std::mutex lock;
        std::optional<Item> item;
    };
    const std::size_t n = items.size();
    auto slots = std::make_unique<Slot[]>(n);
    for (std::size_t i = 0; i < n; ++i) slots[i].item.emplace(std::move(items[i]));
    auto job = std::make_shared<Lent>(n, [&slots, &f](std::size_t i) {
        std::lock_guard guard(slots[i].lock);
        if (slots[i].item) f(std::move(*slots[i].item));
        slots[i].item.reset();
    });
    pool().lend(job, std::min(n - 1, wanted));
    job->work();
    job->wait();
}

}  // namespace pennon_render_software::engine

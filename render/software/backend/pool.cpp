#include "render/software/backend/pool.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "platform/thread.hpp"
#include "render/software/backend/qos.hpp"
#include "render/software/backend/work.hpp"

namespace pennon_render_software::engine {

namespace {
constexpr const char* kPoolLog = "pennon_render_software::engine";

// How long a thread waiting for a lent job's bands, or a band thread after
// one, keeps looking before it sleeps.
constexpr auto SPIN_BUSY = std::chrono::microseconds(100);
constexpr auto SPIN_YIELDING = std::chrono::milliseconds(2);

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}
}  // namespace

std::optional<std::string> start_detached(const std::string& name, std::function<void()> body) {
    try {
        std::thread([name, body = std::move(body)] {
            (void)pennon_platform::set_current_thread_name(name);
            body();
        }).detach();
        return std::nullopt;
    } catch (const std::system_error& e) {
        return std::string(e.what());
    }
}

Lent::Lent(std::size_t count, std::function<void(std::size_t)> run) : count_(count), run_(std::move(run)) {}

void Lent::work() noexcept {
    for (;;) {
        const std::size_t i = next_.fetch_add(1);
        if (i >= count_) return;
        std::exception_ptr caught;
        try {
            run_(i);
        } catch (...) {
            caught = std::current_exception();
        }
        if (caught) {
            std::lock_guard guard(lock_);
            if (!fault_) fault_ = std::move(caught);
        }
        if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
            std::lock_guard guard(lock_);  // a waiter between its check and its sleep holds it
            done_.notify_all();
        }
    }
}

void Lent::wait() {
    auto finished = [&] { return finished_.load(std::memory_order_acquire) >= count_; };
    // Busy for a short while, then yielding (a helper that was put off this
    // CPU gets it back), then asleep.
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t k = 0; !finished(); ++k) {
        if ((k & 63) == 63) {
            const auto spent = std::chrono::steady_clock::now() - start;
            if (spent > SPIN_YIELDING) break;
            if (spent > SPIN_BUSY) std::this_thread::yield();
        }
        cpu_relax();
    }
    std::unique_lock guard(lock_);
    done_.wait(guard, finished);
    if (fault_) std::rethrow_exception(fault_);
}

Pool::Pool() : Pool(start_detached) {}

Pool::Pool(Starter starter) : starter_(std::move(starter)) {}

std::size_t Pool::start(std::size_t n) {
    std::lock_guard guard(spawning_);
    while (started_ < n && !failed_) {
        auto error = starter_("raster-band-" + std::to_string(started_ + 1), [this] { band_loop(); });
        if (error) {
            PENNON_WARN(kPoolLog, "Couldn't start a raster band thread, drawing without: {}", *error);
            failed_ = true;
            break;
        }
        ++started_;
    }
    return std::min(started_, n);
}

void Pool::push(const Queued& entry, std::size_t k) {
    if (k == 0) return;
    bool sleepers = false;
    {
        std::lock_guard guard(queue_lock_);
        for (std::size_t j = 0; j < k; ++j) queue_.push_back(entry);
        waiting_.fetch_add(k, std::memory_order_release);
        sleepers = sleeping_ > 0;
    }
    // Awake threads look at the queue before they sleep. A woken thread wakes
    // the next ones, so the lender pays for one wake-up, not for every helper.
    if (sleepers) offered_.notify_one();
}

void Pool::lend(const std::shared_ptr<Lent>& job, std::size_t n) { push(job, start(n)); }

void Pool::offer(const std::shared_ptr<Work>& work, std::size_t n) { push(work, start(n)); }

std::size_t Pool::queued() {
    std::lock_guard guard(queue_lock_);
    return queue_.size();
}

void Pool::band_loop() {
    qos::raise_frame_thread();
    RASTER_THREAD = true;
    bool lent_before = false;
    for (;;) {
        Queued entry;
        // After a lent job another often follows at once (the steps of one
        // filter): watch for it a little before sleeping, which costs the
        // lender a wake-up.
        if (lent_before) {
            const auto start = std::chrono::steady_clock::now();
            for (std::uint32_t k = 0; waiting_.load(std::memory_order_acquire) == 0; ++k) {
                if ((k & 63) == 63 && std::chrono::steady_clock::now() - start > SPIN_BUSY) break;
                cpu_relax();
            }
        }
        std::size_t wake = 0;
        {
            std::unique_lock guard(queue_lock_);
            ++sleeping_;
            offered_.wait(guard, [&] { return !queue_.empty(); });
            --sleeping_;
            entry = std::move(queue_.front());
            queue_.pop_front();
            waiting_.fetch_sub(1, std::memory_order_relaxed);
            wake = std::min({queue_.size(), sleeping_, std::size_t{2}});
        }
        for (std::size_t j = 0; j < wake; ++j) offered_.notify_one();
        // Both kinds keep their tasks' exceptions for their owners; nothing
        // thrown here may end the thread.
        lent_before = std::holds_alternative<std::shared_ptr<Lent>>(entry);
        if (auto* lent = std::get_if<std::shared_ptr<Lent>>(&entry)) {
            (*lent)->work();
        } else {
            run_on_band_thread(*std::get<std::shared_ptr<Work>>(entry));
        }
    }
}

Pool& pool() {
    static Pool* p = new Pool();  // never destroyed: its threads run until exit
    return *p;
}

}  // namespace pennon_render_software::engine

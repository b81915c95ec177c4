#include "render/software/backend/pool.hpp"

#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "platform/thread.hpp"
#include "render/software/backend/qos.hpp"
#include "render/software/backend/work.hpp"

namespace pennon_render_software::engine {

namespace {
constexpr const char* TARGET = "pennon_render_software::engine";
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
        std::lock_guard guard(lock_);
        if (caught && !fault_) fault_ = std::move(caught);
        if (++finished_ == count_) done_.notify_all();
    }
}

void Lent::wait() {
    std::unique_lock guard(lock_);
    done_.wait(guard, [&] { return finished_ >= count_; });
    if (fault_) std::rethrow_exception(fault_);
}

Pool::Pool() : Pool(start_detached) {}

Pool::Pool(Starter starter) : starter_(std::move(starter)) {}

std::size_t Pool::start(std::size_t n) {
    std::lock_guard guard(spawning_);
    while (started_ < n && !failed_) {
        auto error = starter_("raster-band-" + std::to_string(started_ + 1), [this] { band_loop(); });
        if (error) {
            PENNON_WARN(TARGET, "Couldn't start a raster band thread, drawing without: {}", *error);
            failed_ = true;
            break;
        }
        ++started_;
    }
    return std::min(started_, n);
}

void Pool::push(const Queued& entry, std::size_t k) {
    if (k == 0) return;
    {
        std::lock_guard guard(queue_lock_);
        for (std::size_t j = 0; j < k; ++j) queue_.push_back(entry);
    }
    offered_.notify_all();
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
    for (;;) {
        Queued entry;
        {
            std::unique_lock guard(queue_lock_);
            offered_.wait(guard, [&] { return !queue_.empty(); });
            entry = std::move(queue_.front());
            queue_.pop_front();
        }
        // Both kinds keep their tasks' exceptions for their owners; nothing
        // thrown here may end the thread.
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

/*
 * Starts and stops the watcher thread and keeps the time stamps it shares with the submitting
 * side. note_given stamps handed-over work and wakes a waiting watcher; the handle's destructor
 * sets stop, wakes the thread and waits for its finished flag. Handle and thread both own the
 * shared state, so it outlives whichever goes first.
 */
#include "render/gpu/device/keep_alive.hpp"

#include "base/log.hpp"
#include "platform/thread.hpp"

namespace pennon_render_gpu::keep_alive {

namespace {
constexpr const char* kKeepAliveTarget = "pennon_render_gpu::keep_alive";
// A gap longer than this, bridged by the watcher, is counted.
constexpr std::uint64_t kBridgedGapMs = 229;
}  // namespace

std::atomic<std::uint64_t> BRIDGED{0};

std::uint64_t Shared::stamp() const {
    const auto now = pennon_platform::now();
    if (now < epoch) return 1;
    // The added 1 keeps 0 free to mean never: 250 ms after the epoch gives 251.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - epoch).count()) + 1;
}

void Shared::wake() {
    // Taken so that the notice can't fall between a waiter's check under this lock and its going
    // to sleep.
    std::lock_guard guard(lock);
    changed.notify_all();
}

void Shared::note_given(int kind) {
    const std::uint64_t now = stamp();
    last_given.store(now);
    const std::uint64_t old = previous_given.exchange(now);
    // The exchange makes one bridging count at most once. A gap of 229 ms is not counted, one of
    // 230 is.
    if (bridging.exchange(false) && old != 0 && now - old > kBridgedGapMs) BRIDGED.fetch_add(1);
    // Warm-up and the window's own frames are not frame work.
    if (kind % 2 == 1) return;
    last_frame_work.store(now);
    if (waiting.load()) wake();
}

std::unique_ptr<KeepAlive> KeepAlive::start(std::function<void(Shared&)> loop) {
    std::unique_ptr<KeepAlive> k(new KeepAlive());
    try {
        k->thread_ = std::thread([shared = k->shared_, loop = std::move(loop)] {
            (void)pennon_platform::set_current_thread_name("pennon-keepalive");
            if (loop) loop(*shared);
            {
                std::lock_guard guard(shared->lock);
                shared->finished.store(true);
            }
            shared->changed.notify_all();
        });
    } catch (const std::system_error& e) {
        PENNON_WARN(kKeepAliveTarget, "No GPU keep-alive: no thread for it ({})", e.what());
        return nullptr;
    }
    return k;
}

KeepAlive::~KeepAlive() {
    shared_->stop.store(true);
    shared_->wake();
    if (!thread_.joinable()) return;
    // The handle can be dropped on the watcher itself, and a thread can't join itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    bool finished;
    {
        std::unique_lock guard(shared_->lock);
        finished = shared_->changed.wait_for(guard, kStopWait, [&] { return shared_->finished.load(); });
    }
    if (finished) {
        thread_.join();
        return;
    }
    PENNON_WARN(kKeepAliveTarget, "GPU keep-alive still in a submit after {} ms: left to end by itself",
                std::chrono::duration_cast<std::chrono::milliseconds>(kStopWait).count());
    // The thread keeps the shared state alive until it ends.
    thread_.detach();
}

}  // namespace pennon_render_gpu::keep_alive

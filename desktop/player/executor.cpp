#include "desktop/player/executor.hpp"

#include <atomic>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace pennon_player {
namespace {
constexpr const char* kExecutorLog = "pennon_desktop::executor";
}

PlayerId next_player_id() {
    static std::atomic<PlayerId> counter{0};
    PlayerId id = counter.fetch_add(1);
    if (id == ~PlayerId{0}) pennon::panic("PlayerId overflowed!");
    return id;
}

// Called from any thread: records the woken task and posts one PollTask.
// The main thread's own wakes and spawns while the pool settles need none:
// the settling's next round polls them, and what its last round leaves gets
// one event at its end.
struct TaskPool::Sink final : pennon::WakeSink {
    explicit Sink(pennon_desktop::EventLoopProxy p) : proxy(std::move(p)), owner(std::this_thread::get_id()) {}

    void post(pennon::TaskId task) override {
        {
            std::lock_guard lock(mutex);
            if (closed || !outstanding.insert(task).second) return;
            scheduled.push_back(task);
            if (settling && std::this_thread::get_id() == owner) return;
        }
        if (proxy.send_event(pennon_desktop::PennonEvent::PollTask)) return;
        PENNON_ERROR(kExecutorLog, "Couldn't schedule task - event loop is closed");
        // The task stays with the pool; only the main thread may drop its future.
        std::lock_guard lock(mutex);
        std::erase(scheduled, task);
        parked.push_back(task);
    }

    pennon_desktop::EventLoopProxy proxy;
    std::mutex mutex;
    std::deque<pennon::TaskId> scheduled;
    std::unordered_set<pennon::TaskId> outstanding;
    std::vector<pennon::TaskId> parked;
    bool closed = false;
    std::thread::id owner;
    bool settling = false;
};

TaskPool::TaskPool(pennon_desktop::EventLoopProxy proxy)
    : sink_(std::make_shared<Sink>(std::move(proxy))), owner_(std::this_thread::get_id()) {}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(sink_->mutex);
        sink_->closed = true;
    }
    check_thread("dropped");
}

void TaskPool::check_thread(const char* what) const {
    if (std::this_thread::get_id() != owner_ && !tasks_.empty())
        pennon::panic(fmt::format("local task {} by a thread that didn't spawn it", what));
}

void TaskPool::spawn(PlayerId player, pennon::Future<pennon_core::LoadResult> future) {
    check_thread("polled");
    const pennon::TaskId id = next_++;
    tasks_.emplace(id, Task{player, std::move(future)});
    sink_->post(id);
}

std::size_t TaskPool::run_scheduled(const std::function<bool(PlayerId)>& player_alive) {
    check_thread("polled");
    std::deque<pennon::TaskId> woken;
    {
        std::lock_guard lock(sink_->mutex);
        woken.swap(sink_->scheduled);
        for (auto id : woken) sink_->outstanding.erase(id);
    }
    std::size_t polled = 0;
    for (auto id : woken) {
        auto it = tasks_.find(id);
        if (it == tasks_.end()) continue;
        if (!player_alive(it->second.player)) {
            tasks_.erase(it);
            continue;
        }
        ++polled;
        auto result = it->second.future.poll(pennon::Waker(sink_, id));
        if (result.is_pending()) continue;
        auto done = result.take();
        if (!done) PENNON_ERROR(kExecutorLog, "Async error: {}", done.error().display());
        tasks_.erase(id);
    }
    return polled;
}

std::size_t TaskPool::run_settled(const std::function<bool(PlayerId)>& player_alive, int rounds) {
    set_settling(true);
    std::size_t polled = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::size_t now = run_scheduled(player_alive);
        if (now == 0) break;
        polled += now;
    }
    // What the last round woke waits for the next turn.
    if (set_settling(false) && !sink_->proxy.send_event(pennon_desktop::PennonEvent::PollTask))
        PENNON_ERROR(kExecutorLog, "Couldn't schedule task - event loop is closed");
    return polled;
}

bool TaskPool::set_settling(bool on) {
    std::lock_guard lock(sink_->mutex);
    sink_->settling = on;
    return !sink_->scheduled.empty();
}

std::size_t TaskPool::drop_parked() {
    check_thread("dropped");
    std::vector<pennon::TaskId> parked;
    {
        std::lock_guard lock(sink_->mutex);
        parked.swap(sink_->parked);
    }
    std::size_t dropped = 0;
    for (auto id : parked) dropped += tasks_.erase(id);
    return dropped;
}

std::size_t TaskPool::parked() const {
    std::lock_guard lock(sink_->mutex);
    return sink_->parked.size();
}

void EventLoopExecutor::spawn(pennon::Future<pennon_core::LoadResult> future) const {
    if (auto pool = pool_.lock()) pool->spawn(player_, std::move(future));
}

}  // namespace pennon_player

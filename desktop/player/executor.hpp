#pragma once
// The main thread's task pool: every player's loads are futures polled only
// on the thread that made the pool. A wake-up from any thread posts one
// PollTask event; the main thread then polls what was woken. A task whose
// player is gone is dropped unpolled, on the main thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/future.hpp"
#include "core/backend/navigator.hpp"
#include "desktop/event_loop.hpp"

namespace pennon_player {

using PlayerId = std::uint64_t;

// 0 for the first player of the process, then 1, 2, ...; never reused.
PlayerId next_player_id();

class TaskPool {
public:
    explicit TaskPool(pennon_desktop::EventLoopProxy proxy);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Main thread only. The first poll comes with the first PollTask handled,
    // never inside spawn.
    void spawn(PlayerId player, pennon::Future<pennon_core::LoadResult> future);
    // Polls each woken task once, dropping those whose player is gone; gives
    // how many were polled.
    std::size_t run_scheduled(const std::function<bool(PlayerId)>& player_alive);
    // The same, then the tasks those polls woke or spawned (a load's complete
    // event starting the next load), at most `rounds` passes in all, so that
    // they need no turn of the loop of their own (nor its event: only what
    // the last pass leaves posts one); gives how many were polled.
    std::size_t run_settled(const std::function<bool(PlayerId)>& player_alive, int rounds);
    // Tasks woken after the loop had ended wait here; the main thread drops
    // them (their futures with them) once its loop is over.
    std::size_t drop_parked();
    std::size_t size() const { return tasks_.size(); }
    std::size_t parked() const;

private:
    struct Sink;
    struct Task {
        PlayerId player;
        pennon::Future<pennon_core::LoadResult> future;
    };
    void check_thread(const char* what) const;
    // Whether the main thread's own wakes post events; gives whether tasks wait.
    bool set_settling(bool on);

    std::shared_ptr<Sink> sink_;
    std::unordered_map<pennon::TaskId, Task> tasks_;
    pennon::TaskId next_ = 1;
    std::thread::id owner_;
};

// The navigator's spawner for one player.
class EventLoopExecutor {
public:
    EventLoopExecutor(std::weak_ptr<TaskPool> pool, PlayerId player) : pool_(std::move(pool)), player_(player) {}
    void spawn(pennon::Future<pennon_core::LoadResult> future) const;
    PlayerId player_id() const { return player_; }

private:
    std::weak_ptr<TaskPool> pool_;
    PlayerId player_;
};

}  // namespace pennon_player

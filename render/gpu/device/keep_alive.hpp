#pragma once
// The GPU keep-alive: a per-device watcher thread kept in step with the
// renderer's submissions. Its shared stamps are moved by `Descriptors::gave`
// (frame work wakes a waiting watcher, gaps it bridged are counted); dropping
// the handle stops the thread, waiting at most a second for it.
#include "platform/clock.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace pennon_render_gpu::keep_alive {

// Gaps between two notes of given work that the watcher bridged, in the process.
extern std::atomic<std::uint64_t> BRIDGED;

struct Shared {
    pennon_platform::Instant epoch = pennon_platform::now();
    // Milliseconds since `epoch` plus 1; 0 = never.
    std::atomic<std::uint64_t> last_frame_work{0}, last_given{0}, previous_given{0};
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> bridging{false}, stop{false}, waiting{false}, finished{false};

    std::uint64_t stamp() const;
    void wake();
    // What `Descriptors::gave` does with the watcher for work of `kind` (0-3).
    void note_given(int kind);
};

class KeepAlive {
public:
    // Runs `loop` on the watcher thread; it ends when `stop` is set. The
    // finished flag is set (and waiters woken) when it returns.
    static std::unique_ptr<KeepAlive> start(std::function<void(Shared&)> loop);
    ~KeepAlive();
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;
    const std::shared_ptr<Shared>& shared() const { return shared_; }

    static constexpr auto kStopWait = std::chrono::seconds(1);

private:
    KeepAlive() = default;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

}  // namespace pennon_render_gpu::keep_alive

#pragma once
// The device's submit thread: runs submission jobs one at a time in the order
// sent, off the render thread, and counts the jobs in flight so that a caller
// can wait until everything handed over has been sent. Work-done callbacks
// queued with it are registered right after the job running when they were
// queued; while any is pending the thread polls the device every 2 ms for up
// to 250 ms after a job, each poll noted in `waits::looks()`.
#include "platform/clock.hpp"
#include "render/webgpu/webgpu.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace pennon_render_gpu {

// Thread names as the system keeps them: at most 15 bytes.
inline constexpr std::string_view kSubmitThreadName = "pennon-submit";
inline constexpr std::string_view kWarmUpThreadName = "pennon-warmup";
inline constexpr std::string_view kPipelineCacheThreadName = "pennon-pcache";

using SubmitJob = std::function<void()>;

// What the thread needs of its device.
struct SubmitHooks {
    // One poll without blocking (the device's `poll(false)`).
    std::function<pennon_webgpu::PollStatus()> poll;
    // The queue's on-submitted-work-done.
    std::function<void(std::function<void()>)> register_done;
    // Tests: waits on `changed` until `deadline` or a wake-up (by default the
    // condition variable's timed wait on the monotonic clock).
    std::function<void(std::unique_lock<std::mutex>&, std::condition_variable&, pennon_platform::Instant)> wait_until;
};

class SubmitThread {
public:
    static constexpr auto kPollWindow = std::chrono::milliseconds(250);
    static constexpr auto kPollEvery = std::chrono::milliseconds(2);

    // None when no thread could be started.
    static std::unique_ptr<SubmitThread> start(SubmitHooks hooks = {});
    ~SubmitThread();  // runs the jobs still queued, then joins
    SubmitThread(const SubmitThread&) = delete;
    SubmitThread& operator=(const SubmitThread&) = delete;

    // Counts the job in flight and queues it. When the thread has ended, the
    // count is taken back and the job comes back to the caller.
    std::expected<void, SubmitJob> send(SubmitJob job, bool presents);
    // Waits until no job is in flight, at most `limit`; false when it passed.
    bool wait_idle(std::chrono::nanoseconds limit);
    // Waits until no presenting job is in flight, at most `limit`; false when it passed.
    bool wait_presents(std::chrono::nanoseconds limit);
    bool busy() const { return in_flight() != 0; }
    std::uint32_t in_flight() const;

    // A callback for when the GPU has done the work submitted so far: queued
    // to be registered after the jobs in flight, or registered at once when
    // none is; it counts as pending until it has run.
    void add_done_callback(std::function<void()> callback);
    std::uint32_t pending_callbacks() const { return pending_->load(); }

    // Ends the thread after the queued jobs (for a device going away, and tests).
    void stop();

private:
    SubmitThread() = default;
    void run();
    void wait_until(std::unique_lock<std::mutex>& guard, pennon_platform::Instant deadline);
    SubmitHooks hooks_;
    std::shared_ptr<std::atomic<std::uint32_t>> pending_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    std::vector<std::function<void()>> queued_callbacks_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<SubmitJob, bool>> jobs_;
    bool closed_ = false;
    std::uint32_t in_flight_ = 0;
    std::uint32_t presents_ = 0;
    std::thread thread_;
};

}  // namespace pennon_render_gpu

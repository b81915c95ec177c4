#pragma once
// The device's submit thread: runs submission jobs one at a time in the order
// sent, off the render thread, and counts the jobs in flight so that a caller
// can wait until everything handed over has been sent.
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

namespace pennon_render_gpu {

// Thread names as the system keeps them: at most 15 bytes.
inline constexpr std::string_view kSubmitThreadName = "pennon-submit";
inline constexpr std::string_view kWarmUpThreadName = "pennon-warmup";
inline constexpr std::string_view kPipelineCacheThreadName = "pennon-pcache";

using SubmitJob = std::function<void()>;

class SubmitThread {
public:
    // None when no thread could be started.
    static std::unique_ptr<SubmitThread> start();
    ~SubmitThread();  // runs the jobs still queued, then joins
    SubmitThread(const SubmitThread&) = delete;
    SubmitThread& operator=(const SubmitThread&) = delete;

    // Counts the job in flight and queues it. When the thread has ended, the
    // count is taken back and the job comes back to the caller.
    std::expected<void, SubmitJob> send(SubmitJob job, bool presents);
    // Waits until no job is in flight, at most `limit`; false when it passed.
    bool wait_idle(std::chrono::nanoseconds limit);
    std::uint32_t in_flight() const;

    // Ends the thread after the queued jobs (for a device going away, and tests).
    void stop();

private:
    SubmitThread() = default;
    void run();
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::pair<SubmitJob, bool>> jobs_;
    bool closed_ = false;
    std::uint32_t in_flight_ = 0;
    std::uint32_t presents_ = 0;
    std::thread thread_;
};

}  // namespace pennon_render_gpu

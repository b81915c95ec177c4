#pragma once
// One long-lived thread beside the drawing thread for the GPU frame's side
// work: the frame's estimate for the router, weighed while the drawing thread
// translates and draws, and the previous frame's kept command list, freed
// there instead of at the next frame's start. Started on the first job.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pennon_render_software::hybrid {

class FrameWorker {
public:
    FrameWorker() = default;
    ~FrameWorker();
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    // Runs the job on the worker, after the jobs posted before it. Objects
    // with GPU copies dropped there hand them over to the drawing thread.
    void post(std::move_only_function<void()> job);
    // Waits until every job posted so far has run.
    void wait_idle();
    // Jobs run so far (tests).
    std::uint64_t ran() const;

private:
    void run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::move_only_function<void()>> jobs_;
    std::uint64_t posted_ = 0;
    std::uint64_t ran_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pennon_render_software::hybrid

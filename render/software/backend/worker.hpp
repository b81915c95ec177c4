#pragma once
// The raster thread "software-raster" and the owning thread's end of it: jobs go
// out one at a time on a channel and their answers come back on another.
#include "base/channel.hpp"
#include "render/software/backend/engine.hpp"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace pennon_render_software::engine {

// The drawing state a raster thread owns for its whole life.
class FrameRaster {
public:
    virtual ~FrameRaster() = default;
    // Draws one job and answers it.
    virtual Done execute(Job job, std::chrono::steady_clock::time_point sent) = 0;
    // After a panic was caught while drawing: makes the drawing state anew and
    // lets go of kept stores that may have been left half-updated.
    virtual void recover() = 0;
    // After the answer went out: lets go of what the frame no longer needs
    // but was cheaper to free off the frame's time.
    virtual void after_answer() {}
};

// The raster-thread state of this renderer: frame execution on the strip
// rasterizer or the path rasteriser.
std::unique_ptr<FrameRaster> make_raster(const RasterSetup& setup);

// A job on its way: the job, when it was sent, and the frame's transient-memory
// token (ending when the message is dropped, run or not).
struct SendBox {
    Job job;
    std::chrono::steady_clock::time_point sent;
    pennon_memory::memory_transient::RenderEnd end;
};

// Runs one job with panics caught: a panic (or any exception) while drawing
// becomes the answer's panic text, and the state is recovered for the next job.
Done execute_caught(FrameRaster& raster, Job job, std::chrono::steady_clock::time_point sent);

// The system gave no thread: its reason.
struct NoThread {
    std::string reason;
};

// Starts a joinable thread named `name` running `body`; NoThread when the
// system gives none.
std::expected<std::thread, NoThread> start_joinable(const std::string& name, std::function<void()> body);

class Worker {
public:
    // Starts a joinable thread running `body` under `name`; NoThread when it
    // can't.
    using Starter =
        std::function<std::expected<std::thread, NoThread>(const std::string& name, std::function<void()> body)>;

    // No thread could be started: the drawing state comes back, so that the
    // caller can draw inline.
    struct SpawnFailed {
        std::unique_ptr<FrameRaster> raster;
        std::string reason;
    };

    // Starts the raster thread with that drawing state.
    static std::expected<Worker, SpawnFailed> spawn(std::unique_ptr<FrameRaster> raster);
    static std::expected<Worker, SpawnFailed> spawn(std::unique_ptr<FrameRaster> raster, const Starter& starter);

    Worker(Worker&&) noexcept = default;
    Worker& operator=(Worker&& other) noexcept;
    // Closes the job channel and joins the raster thread, so that nothing it
    // frees (its state, its thread-local caches) outlives its owner: a process
    // ending right after the renderer is dropped finds no thread still at work.
    ~Worker();

    // Sends the job; gives it back when the raster thread is gone. Sets
    // in_flight on success.
    std::optional<Job> send(Job job);

    // Blocks for the answer of the job in flight; the "thread ended" answer
    // when the raster thread is gone. Clears in_flight.
    Done receive();

    bool in_flight() const noexcept { return in_flight_; }

private:
    Worker(pennon::ChannelSender<SendBox> jobs, pennon::ChannelReceiver<Done> done, std::thread thread)
        : jobs_(std::move(jobs)), done_(std::move(done)), thread_(std::move(thread)) {}

    void end() noexcept;

    std::optional<pennon::ChannelSender<SendBox>> jobs_;
    pennon::ChannelReceiver<Done> done_;
    std::thread thread_;
    bool in_flight_ = false;
};

}  // namespace pennon_render_software::engine

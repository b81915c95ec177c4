#include "render/software/backend/worker.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/cpu_budget.hpp"
#include "platform/thread.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/backend/qos.hpp"

#include <exception>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace pennon_render_software::engine {

namespace {

// Restores a thread-local flag on every way out.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) noexcept : flag_(flag), old_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

void raster_loop(std::unique_ptr<FrameRaster> raster, pennon::ChannelReceiver<SendBox> jobs,
                 pennon::ChannelSender<Done> answers) {
    qos::raise_frame_thread();
    RASTER_THREAD = true;
    RECOVERABLE = true;
    while (auto box = jobs.recv()) {
        std::shared_ptr<void> retired = std::exchange(box->job.retired, nullptr);
        Done done;
        try {
            // The raster thread always draws; only band threads wait for tokens.
            pennon_memory::cpu_budget::ForcedToken token;
            done = execute_caught(*raster, std::move(box->job), box->sent);
        } catch (const std::exception& e) {
            // Making the state anew failed too: end the thread; the owner finds
            // it gone and starts another.
            PENNON_ERROR("pennon_render_software::engine", "The raster thread ended: {}", e.what());
            // The answers' sender goes last, so that whoever sees the thread
            // gone also finds its state freed and its job channel closed.
            raster.reset();
            { auto closed = std::move(jobs); }
            return;
        }
        box.reset();                               // ends the frame's transient memory before answering
        if (answers.send(std::move(done))) break;  // nobody listens any more
        retired.reset();
        raster->after_answer();
    }
}

}  // namespace

Done execute_caught(FrameRaster& raster, Job job, std::chrono::steady_clock::time_point sent) {
    FlagScope recoverable(RECOVERABLE, true);
    std::string message;
    try {
        for (auto& fill : std::exchange(job.fills, {})) fill();
        return raster.execute(std::move(job), sent);
    } catch (const pennon::Panic& p) {
        message = p.message();  // the panic hook has logged it with its backtrace
    } catch (const std::exception& e) {
        message = e.what();
        PENNON_ERROR("pennon_render_software::engine", "Drawing a frame failed: {}", message);
    } catch (...) {
        message = "an unknown exception";
        PENNON_ERROR("pennon_render_software::engine", "Drawing a frame failed with an unknown exception");
    }
    // The state may be half-updated: start over. When that throws too, the
    // raster thread ends and the owner starts another.
    raster.recover();
    Done done;
    done.panic = std::move(message);
    done.redraw_whole = true;
    return done;
}

std::expected<std::thread, NoThread> start_joinable(const std::string& name, std::function<void()> body) {
    try {
        return std::thread([name, body = std::move(body)] {
            (void)pennon_platform::set_current_thread_name(name);
            body();
        });
    } catch (const std::system_error& e) {
        return std::unexpected(NoThread{e.what()});
    }
}

std::expected<Worker, Worker::SpawnFailed> Worker::spawn(std::unique_ptr<FrameRaster> raster) {
    return spawn(std::move(raster), start_joinable);
}

std::expected<Worker, Worker::SpawnFailed> Worker::spawn(std::unique_ptr<FrameRaster> raster, const Starter& starter) {
    auto [job_tx, job_rx] = pennon::channel<SendBox>();
    auto [done_tx, done_rx] = pennon::channel<Done>();
    // The thread body owns the state and its channel ends; a shared cell lets
    // them go with the body when the thread can't be started.
    auto parts = std::make_shared<
        std::tuple<std::unique_ptr<FrameRaster>, pennon::ChannelReceiver<SendBox>, pennon::ChannelSender<Done>>>(
        std::move(raster), std::move(job_rx), std::move(done_tx));
    auto thread = starter("software-raster", [parts]() mutable {
        auto& [r, rx, tx] = *parts;
        raster_loop(std::move(r), std::move(rx), std::move(tx));
    });
    if (!thread) {
        PENNON_ERROR("pennon_render_software::engine", "The raster thread couldn't be started ({}): drawing inline",
                     thread.error().reason);
        return std::unexpected(SpawnFailed{std::move(std::get<0>(*parts)), std::move(thread.error().reason)});
    }
    return Worker(std::move(job_tx), std::move(done_rx), std::move(*thread));
}

void Worker::end() noexcept {
    // The closed job channel ends the thread's loop after its current job.
    jobs_.reset();
    if (thread_.joinable()) thread_.join();
}

Worker::~Worker() { end(); }

Worker& Worker::operator=(Worker&& other) noexcept {
    if (this != &other) {
        end();
        jobs_ = std::move(other.jobs_);
        done_ = std::move(other.done_);
        thread_ = std::move(other.thread_);
        in_flight_ = std::exchange(other.in_flight_, false);
    }
    return *this;
}

std::optional<Job> Worker::send(Job job) {
    SendBox box{std::move(job), std::chrono::steady_clock::now(), pennon_memory::memory_transient::RenderEnd()};
    if (!jobs_) return std::move(box.job);
    auto back = jobs_->send(std::move(box));
    if (!back) {
        in_flight_ = true;
        return std::nullopt;
    }
    // The token goes with the box: the frame's transient memory ends here.
    return std::move(back->job);
}

Done Worker::receive() {
    in_flight_ = false;
    auto done = done_.recv();
    if (!done) return thread_ended();
    return std::move(*done);
}

}  // namespace pennon_render_software::engine

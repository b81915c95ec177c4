/*
 * Checks Worker with a drawing state that draws nothing and records how it was called.
 * Worker::spawn moves a FakeRaster to the raster thread, send puts one job in flight and receive
 * waits for its Done. The worker owns the state by then, so the tests look at it through a shared
 * Seen, whose lists and count are guarded by its lock. Job widths 13 and 14 pick the failures, and
 * the tests follow what comes after: recovery, the end of the thread, or drawing on the test's own
 * thread.
 */
#include "render/software/backend/worker.hpp"

#include "base/panic.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/thread.hpp"
#include "render/software/backend/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pennon_render_software::engine::worker_test {
namespace {

// What the fake drawing state saw, shared with the test after the state has
// moved to the raster thread.
struct Seen {
    std::mutex lock;
    std::vector<std::uint32_t> widths;
    std::vector<std::string> thread_names;
    std::vector<bool> recoverable;
    std::vector<bool> raster_thread;
    int recovered = 0;
    // Atomic rather than under the lock, as the tests read it without taking the lock.
    std::atomic<bool> destroyed{false};
};

// Draws nothing; answers with the job's width as its drawn rectangle. A width
// of 13 panics, 14 throws a standard exception; recover() panics when told to.
class FakeRaster final : public FrameRaster {
public:
    explicit FakeRaster(std::shared_ptr<Seen> seen, bool recover_fails = false)
        : seen_(std::move(seen)), recover_fails_(recover_fails) {}
    ~FakeRaster() override { seen_->destroyed = true; }

    Done execute(Job job, std::chrono::steady_clock::time_point) override {
        {
            // Recorded before the failures below, so a job that panics leaves its width here too.
            // The flags are read inside the call because RECOVERABLE is false again once the call
            // is over, as the last test checks.
            std::lock_guard g(seen_->lock);
            seen_->widths.push_back(job.width);
            seen_->thread_names.push_back(pennon_platform::current_thread_name());
            seen_->recoverable.push_back(RECOVERABLE);
            seen_->raster_thread.push_back(RASTER_THREAD);
        }
        if (job.width == 13) pennon::panic("band 3 lost its tiles");
        if (job.width == 14) throw std::runtime_error("out of scratch");
        Done done;
        done.drawn.push_back({0, 0, job.width, job.height});
        return done;
    }
    void recover() override {
        std::lock_guard g(seen_->lock);
        // Counted before the panic, so a failed recovery counts as well.
        ++seen_->recovered;
        if (recover_fails_) pennon::panic("can't make the state anew");
    }

private:
    std::shared_ptr<Seen> seen_;
    bool recover_fails_;
};

// The height is fixed at 2, which the expected rectangle {0, 0, w, 2} relies on.
Job job_of(std::uint32_t width) {
    Job job;
    job.width = width;
    job.height = 2;
    return job;
}

// Keeps the panic hook from logging backtraces in these tests.
class QuietPanics {
public:
    // The hook that was set before is kept and put back by the destructor, so the silence lasts as
    // long as this object's scope.
    QuietPanics() : old_(pennon::set_panic_hook([](const pennon::PanicInfo&) {})) {}
    ~QuietPanics() { pennon::set_panic_hook(old_); }

private:
    pennon::PanicHook old_;
};

TEST(Worker, DrawsJobsInOrderOnTheNamedRasterThread) {
    auto seen = std::make_shared<Seen>();
    auto worker = Worker::spawn(std::make_unique<FakeRaster>(seen));
    ASSERT_TRUE(worker.has_value());
    for (std::uint32_t w : {5u, 6u, 7u}) {
        // send answers with an optional job: empty means the thread took it, a value is the job
        // handed back unsent.
        EXPECT_FALSE(worker->send(job_of(w)).has_value());
        EXPECT_TRUE(worker->in_flight());
        Done done = worker->receive();
        EXPECT_FALSE(worker->in_flight());
        ASSERT_EQ(done.drawn.size(), 1u);
        EXPECT_EQ(done.drawn[0], (PixelRect{0, 0, w, 2}));
        EXPECT_FALSE(done.panic.has_value());
    }
    std::lock_guard g(seen->lock);
    EXPECT_EQ(seen->widths, (std::vector<std::uint32_t>{5, 6, 7}));
    EXPECT_EQ(seen->thread_names[0], "software-raster");
    EXPECT_TRUE(seen->recoverable[0]);
    EXPECT_TRUE(seen->raster_thread[0]);
}

TEST(Worker, APanicIsAnsweredAndTheNextFrameIsDrawnByTheSameThread) {
    QuietPanics quiet;
    auto seen = std::make_shared<Seen>();
    auto worker = Worker::spawn(std::make_unique<FakeRaster>(seen));
    ASSERT_TRUE(worker.has_value());
    // 13 goes through pennon::panic and 14 throws a standard exception; both must come back as a
    // panic in Done. The job of width 20 after each shows that the thread still draws, and two
    // failures make recovered 2.
    for (std::uint32_t bad : {13u, 14u}) {
        ASSERT_FALSE(worker->send(job_of(bad)).has_value());
        Done failed = worker->receive();
        ASSERT_TRUE(failed.panic.has_value());
        EXPECT_TRUE(failed.redraw_whole);
        EXPECT_TRUE(failed.drawn.empty());
        ASSERT_FALSE(worker->send(job_of(20)).has_value());
        Done next = worker->receive();
        EXPECT_FALSE(next.panic.has_value());
        EXPECT_EQ(next.drawn.size(), 1u);
    }
    std::lock_guard g(seen->lock);
    EXPECT_EQ(seen->recovered, 2);
}

TEST(Worker, AThreadThatCannotRecoverEndsAndIsSeenGone) {
    QuietPanics quiet;
    auto seen = std::make_shared<Seen>();
    auto worker = Worker::spawn(std::make_unique<FakeRaster>(seen, /*recover_fails=*/true));
    ASSERT_TRUE(worker.has_value());
    ASSERT_FALSE(worker->send(job_of(13)).has_value());
    Done done = worker->receive();
    ASSERT_TRUE(done.panic.has_value());
    // The text isn't the one execute panicked with: when recover() fails as well, the sender is
    // told about the end of the thread instead.
    EXPECT_EQ(*done.panic, "the raster thread ended");
    // The thread is gone: the next job comes back to the sender.
    auto back = worker->send(job_of(21));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->width, 21u);
    EXPECT_FALSE(worker->in_flight());
    EXPECT_TRUE(seen->destroyed);
}

TEST(Worker, DroppingTheWorkerEndsTheThreadAndFreesItsState) {
    auto seen = std::make_shared<Seen>();
    {
        // The inner scope destroys the worker before the last check, while seen lives on to be
        // read.
        auto worker = Worker::spawn(std::make_unique<FakeRaster>(seen));
        ASSERT_TRUE(worker.has_value());
        ASSERT_FALSE(worker->send(job_of(3)).has_value());
        (void)worker->receive();
        EXPECT_FALSE(seen->destroyed);
    }
    // Dropping joins the thread: its state is gone by then.
    EXPECT_TRUE(seen->destroyed);
}

TEST(Worker, ATransientMemoryTokenEndsWhenItsJobIsDoneOrDropped) {
    pennon_memory::memory_transient::testing::set_stretches(7, 0);
    auto seen = std::make_shared<Seen>();
    auto worker = Worker::spawn(std::make_unique<FakeRaster>(seen));
    ASSERT_TRUE(worker.has_value());
    ASSERT_FALSE(worker->send(job_of(4)).has_value());
    (void)worker->receive();
    EXPECT_EQ(pennon_memory::memory_transient::ended(), 7u);
    // The counts live outside the worker, so they are set back to zero to keep this test's 7 out
    // of later ones.
    pennon_memory::memory_transient::testing::set_stretches(0, 0);
}

TEST(Worker, WhenNoThreadCanStartTheStateComesBackForInlineDrawing) {
    auto seen = std::make_shared<Seen>();
    // Takes the place of the function that starts threads: it never runs the body it is given and
    // reports a failure, so the test needn't exhaust real threads.
    auto failing = [](const std::string&, std::function<void()>) -> std::expected<std::thread, NoThread> {
        return std::unexpected(NoThread{"Resource temporarily unavailable"});
    };
    auto worker = Worker::spawn(std::make_unique<FakeRaster>(seen), failing);
    ASSERT_FALSE(worker.has_value());
    // The error carries the state back, still alive, and the caller can go on drawing with it.
    ASSERT_NE(worker.error().raster, nullptr);
    EXPECT_FALSE(seen->destroyed);
    // Inline drawing on this thread catches panics the same way.
    QuietPanics quiet;
    Done done = execute_caught(*worker.error().raster, job_of(13), std::chrono::steady_clock::now());
    EXPECT_TRUE(done.panic.has_value());
    EXPECT_FALSE(RECOVERABLE);  // restored after the call
}

}  // namespace
}  // namespace pennon_render_software::engine::worker_test

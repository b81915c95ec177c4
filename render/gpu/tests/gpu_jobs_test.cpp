// The exit's wait for background GPU jobs: half a second at most, ended early
// by the last job, said once. Each case runs in a child process, as the exit
// flag stays set for the process.
#include "render/gpu/device/gpu_jobs.hpp"
#include "testlib/logs/log_lines.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace gpu_jobs_test {
namespace {

using namespace pennon_render_gpu;
using Clock = std::chrono::steady_clock;

// Uses the steady clock, so setting the system time cannot distort a wait. Parts of a millisecond
// are cut off.
long long ms_since(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// Joins the captured lines into one text, so that a search covers them all.
std::string joined(pennon::testing::LogLines& lines) {
    std::string all;
    for (const auto& l : lines.lines()) all += l + "\n";
    return all;
}

// The child's verdict: exit code 0 with what it saw on stderr.
[[noreturn]] void finish(bool ok, const std::string& what) {
    std::fprintf(stderr, "%s%s\n", ok ? "ok: " : "failed: ", what.c_str());
    // _Exit runs no destructors or exit handlers and need not flush streams, so the text goes out
    // first.
    std::fflush(stderr);
    std::_Exit(ok ? 0 : 1);
}

// The worker holds its job until it is released, which happens after both waits. The first wait
// must therefore run its full time and log once; the second must return early and log nothing
// more.
[[noreturn]] void stuck_job() {
    pennon::testing::LogLines lines("pennon_render_gpu::jobs");
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // The capture is evaluated on this thread before the worker starts, so the job is already
    // counted when the wait begins. It ends with the closure, before join returns.
    std::thread worker([&, job = GpuJob::start()]() mutable {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    });
    const auto t0 = Clock::now();
    gpu_jobs::wait_at_exit();
    const long long waited = ms_since(t0);
    const auto t1 = Clock::now();
    gpu_jobs::wait_at_exit();  // only looks
    const long long again = ms_since(t1);
    const std::string log = joined(lines);
    {
        // Set under the lock, so the worker cannot check the flag, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    worker.join();
    // The upper bound of 2000 ms leaves room for a slow machine. 400 ms for the second wait is
    // below the half second, so a repeated full wait would fail. The last search starts past the
    // first match and must find no second message.
    const bool ok = waited >= 500 && waited < 2000 && again < 400 && gpu_jobs::ENDING.load() &&
                    log.find("GPU: 1 background jobs still run at exit after ") != std::string::npos &&
                    log.find(" ms; exiting anyway") != std::string::npos &&
                    log.find("exiting anyway", log.find("exiting anyway") + 1) == std::string::npos;
    finish(ok, "waited " + std::to_string(waited) + " ms, again " + std::to_string(again) + " ms; log: " + log);
}

[[noreturn]] void job_that_stops_at_exit() {
    pennon::testing::LogLines lines("pennon_render_gpu::jobs");
    // A background job looks at the exit flag before each piece of work.
    std::thread worker([job = GpuJob::start()] {
        while (!gpu_jobs::ENDING.load()) std::this_thread::yield();
    });
    const auto t0 = Clock::now();
    gpu_jobs::wait_at_exit();
    const long long waited = ms_since(t0);
    worker.join();
    const std::string log = joined(lines);
    // Ending below 500 ms shows that the wait stopped with the job and did not run out. The
    // message for jobs still running must be absent.
    const bool ok = waited < 500 && gpu_jobs::running() == 0 &&
                    log.find("GPU: 1 background jobs finished at exit (") != std::string::npos &&
                    log.find("still run") == std::string::npos;
    finish(ok, "waited " + std::to_string(waited) + " ms; log: " + log);
}

[[noreturn]] void no_jobs() {
    pennon::testing::LogLines lines("pennon_render_gpu::jobs");
    const auto t0 = Clock::now();
    gpu_jobs::wait_at_exit();
    const long long waited = ms_since(t0);
    const std::string log = joined(lines);
    // With nothing to wait for, even the message about finished jobs is left out.
    finish(waited < 400 && log.empty(), "waited " + std::to_string(waited) + " ms; log: " + log);
}

// Counts destructions through a pointer, so the counter must outlive the object. make_shared
// builds it in place, so no temporary adds to the count.
struct Counted {
    std::atomic<int>* destroyed;
    ~Counted() { destroyed->fetch_add(1); }
};

// A job that ends after the exit stopped waiting keeps what it held: its
// destructors would call into a driver the exit may have torn down.
[[noreturn]] void release_after_the_exit_gave_up() {
    std::atomic<int> destroyed{0};
    std::mutex m;
    std::condition_variable cv;
    bool go = false;
    std::thread worker([&, job = GpuJob::start()]() mutable {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return go; });
    });
    // Before the exit, releasing the last reference destroys the object at once: the counter goes
    // to 1.
    gpu_jobs::release(std::make_shared<Counted>(&destroyed));
    const int before_exit = destroyed.load();
    gpu_jobs::wait_at_exit();
    // The worker still holds its job, so the wait above gave up. This second object must now be
    // kept, and the counter stays at 1.
    gpu_jobs::release(std::make_shared<Counted>(&destroyed));
    const int after_exit = destroyed.load();
    {
        std::lock_guard lock(m);
        go = true;
    }
    cv.notify_all();
    worker.join();
    finish(before_exit == 1 && after_exit == 1,
           "destroyed before the exit " + std::to_string(before_exit) + ", after " + std::to_string(after_exit));
}

TEST(GpuJobsDeathTest, ExitWaitsHalfASecondAtMostForAStuckJob) {
    // In this style the child starts the test program afresh instead of going on from a fork,
    // which matters for code that runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes when the child exits with 0 and its stderr contains "ok: "; finish gives both
    // together.
    EXPECT_EXIT(stuck_job(), ::testing::ExitedWithCode(0), "ok: ");
}

TEST(GpuJobsDeathTest, ExitWaitEndsWhenTheLastJobStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(job_that_stops_at_exit(), ::testing::ExitedWithCode(0), "ok: ");
}

TEST(GpuJobsDeathTest, ExitWithNoJobsSaysNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(no_jobs(), ::testing::ExitedWithCode(0), "ok: ");
}

TEST(GpuJobsDeathTest, WhatAJobHoldsIsDroppedUntilTheExitGivesUpThenKept) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(release_after_the_exit_gave_up(), ::testing::ExitedWithCode(0), "ok: ");
}

}  // namespace
}  // namespace gpu_jobs_test

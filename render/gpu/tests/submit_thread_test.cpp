// The submit thread on a fake device: callbacks follow the job that was
// running when they were queued, the device is polled every 2 ms while one is
// pending, and dropping the thread runs what is queued.
#include "render/gpu/device/submit_thread.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/memory_count.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace pennon_render_gpu::submit_thread_test {
namespace {

using namespace std::chrono_literals;
using pennon_webgpu::PollStatus;

// Events in the order the thread and the test saw them.
struct Events {
    std::mutex lock;
    std::vector<std::string> seen;
    void add(std::string e) {
        std::lock_guard guard(lock);
        seen.push_back(std::move(e));
    }
    std::vector<std::string> get() {
        std::lock_guard guard(lock);
        return seen;
    }
};

TEST(SubmitThreadCallbacks, AreRegisteredAfterTheJobRunningWhenQueuedOrAtOnceWhenNoneIs) {
    Events events;
    std::vector<std::function<void()>> registered;
    SubmitHooks hooks;
    hooks.poll = [] { return PollStatus::QueueEmpty; };
    hooks.register_done = [&](std::function<void()> cb) {
        events.add("registered");
        registered.push_back(std::move(cb));
    };
    auto thread = SubmitThread::start(hooks);
    ASSERT_TRUE(thread);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::promise<void> running;
    ASSERT_TRUE(thread->send(
        [&, released] {
            running.set_value();
            released.wait();
            events.add("job done");
        },
        false));
    running.get_future().wait();
    thread->add_done_callback([&] { events.add("callback ran"); });
    EXPECT_EQ(thread->pending_callbacks(), 1u);
    EXPECT_TRUE(events.get().empty()) << "not registered while its job runs";
    release.set_value();
    ASSERT_TRUE(thread->wait_idle(10s));
    EXPECT_EQ(events.get(), (std::vector<std::string>{"job done", "registered"}));
    ASSERT_EQ(registered.size(), 1u);
    registered[0]();  // the GPU finished
    EXPECT_EQ(thread->pending_callbacks(), 0u);
    // Nothing in flight: registered at once.
    thread->add_done_callback([] {});
    EXPECT_EQ(registered.size(), 2u);
    registered[1]();
    EXPECT_EQ(thread->pending_callbacks(), 0u);
}

TEST(SubmitThreadPolling, AHundredMillisecondGpuJobIsPolledAboutFiftyTimes) {
    pennon_platform::ManualClock clock;
    std::mutex lock;
    std::vector<std::function<void()>> registered;
    std::optional<pennon_platform::Instant> gpu_done_at;
    SubmitHooks hooks;
    hooks.register_done = [&](std::function<void()> cb) {
        std::lock_guard guard(lock);
        registered.push_back(std::move(cb));
    };
    // The fake GPU finishes 100 ms after the job's submission and then runs the callbacks.
    hooks.poll = [&] {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard guard(lock);
            if (!gpu_done_at || clock.now() < *gpu_done_at) return PollStatus::Complete;
            run = std::move(registered);
            registered.clear();
        }
        for (auto& cb : run) cb();
        return PollStatus::QueueEmpty;
    };
    // The 2 ms between polls pass on the manual clock.
    hooks.wait_until = [&](std::unique_lock<std::mutex>&, std::condition_variable&, pennon_platform::Instant deadline) {
        clock.advance_to(deadline);
    };
    auto thread = SubmitThread::start(hooks);
    ASSERT_TRUE(thread);

    // A job with no callback opens no polling window.
    const std::uint64_t before = waits::looks().next.load();
    ASSERT_TRUE(thread->send([] {}, false));
    ASSERT_TRUE(thread->wait_idle(10s));
    ASSERT_TRUE(thread->send([] {}, false));
    ASSERT_TRUE(thread->wait_idle(10s));
    EXPECT_EQ(waits::looks().next.load(), before);

    std::promise<void> ran;
    std::promise<void> running;
    std::promise<void> release;
    ASSERT_TRUE(thread->send(
        [&] {
            running.set_value();
            release.get_future().wait();
            std::lock_guard guard(lock);
            gpu_done_at = clock.now() + 100ms;
        },
        false));
    running.get_future().wait();
    thread->add_done_callback([&] { ran.set_value(); });
    release.set_value();
    ran.get_future().wait();
    // A last job goes through the loop once more, after the poll that ran the callback was noted.
    ASSERT_TRUE(thread->send([] {}, false));
    ASSERT_TRUE(thread->wait_idle(10s));
    const std::uint64_t polls = waits::looks().next.load() - before;
    EXPECT_GE(polls, 49u);
    EXPECT_LE(polls, 51u);
    EXPECT_EQ(thread->pending_callbacks(), 0u);
}

TEST(SubmitThreadCallbacks, ReleasedBytesCountAsFreedOnceTheWorkSubmittedBeforeIsDone) {
    std::vector<std::function<void()>> registered;
    SubmitHooks hooks;
    hooks.register_done = [&](std::function<void()> cb) { registered.push_back(std::move(cb)); };
    auto thread = SubmitThread::start(hooks);
    ASSERT_TRUE(thread);
    auto count = std::make_shared<MemoryCount>();
    // Nothing waits to be freed: no callback.
    note_submitted(count, {}, thread.get());
    EXPECT_EQ(thread->pending_callbacks(), 0u);
    std::promise<void> release;
    auto released = release.get_future().share();
    ASSERT_TRUE(thread->send([released] { released.wait(); }, false));
    count->released.store(300);
    note_submitted(count, {}, thread.get());
    count->released.store(500);  // let go of after the note: not covered by it
    EXPECT_EQ(thread->pending_callbacks(), 1u);
    EXPECT_TRUE(registered.empty());
    release.set_value();
    ASSERT_TRUE(thread->wait_idle(10s));
    ASSERT_EQ(registered.size(), 1u);
    registered[0]();
    EXPECT_EQ(count->freed.load(), 300u);
    EXPECT_EQ(count->waiting_to_be_freed(), 200u);
    EXPECT_EQ(thread->pending_callbacks(), 0u);
}

TEST(SubmitThreadStop, DroppingItRunsTheJobsStillQueued) {
    std::atomic<int> ran{0};
    std::promise<void> release;
    auto released = release.get_future().share();
    auto thread = SubmitThread::start({});
    ASSERT_TRUE(thread);
    ASSERT_TRUE(thread->send(
        [&, released] {
            released.wait();
            ++ran;
        },
        true));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(thread->send([&] { ++ran; }, false));
    EXPECT_TRUE(thread->busy());
    release.set_value();
    thread.reset();
    EXPECT_EQ(ran.load(), 4);
}

}  // namespace
}  // namespace pennon_render_gpu::submit_thread_test

// The device's record of its newest submission and the poll of young work:
// work in flight less than 250 ms gets one poll without blocking (noted in the
// waits ring) from a thread that sends frames itself, and none through a
// submit thread, on a lost device or once the work is older.
#include "render/gpu/device/young_work.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

namespace pennon_render_gpu::young_work_test {
namespace {

using namespace std::chrono_literals;
using pennon_platform::Duration;

std::uint64_t ring_notes() { return waits::waits_record().next.load(); }

TEST(SubmissionLog, TheNewestSubmissionIsYoungUntilDoneOrOld) {
    struct Case {
        const char* what;
        std::uint64_t noted;  // 0: nothing noted
        std::uint64_t done;
        Duration after;
        bool pending;
    };
    const Case cases[] = {
        {"nothing submitted", 0, 0, 0ms, false},
        {"just made", 3, 2, 0ms, true},
        {"done", 3, 3, 0ms, false},
        {"a later one done too", 3, 5, 0ms, false},
        {"just under the age", 3, 2, 250ms - 1ns, true},
        {"at the age", 3, 2, 250ms, false},
        {"past the age", 3, 2, 1s, false},
    };
    const pennon_platform::Instant t0 = pennon_platform::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SubmissionLog log;
        if (c.noted) log.note(c.noted, t0);
        EXPECT_EQ(log.young_pending(c.done, t0 + c.after, 250ms), c.pending);
    }
    // A clock read before the note counts as no time.
    SubmissionLog log;
    log.note(1, t0 + 1s);
    EXPECT_TRUE(log.young_pending(0, t0, 250ms));
}

TEST(SubmissionLog, AnOlderIndexNotedLateDoesNotMakeTheWorkYoungAgain) {
    const pennon_platform::Instant t0 = pennon_platform::now();
    SubmissionLog log;
    log.note(5, t0);
    log.note(4, t0 + 200ms);  // a thread that submitted first, noted after
    EXPECT_FALSE(log.young_pending(4, t0 + 300ms, 250ms));
    EXPECT_TRUE(log.young_pending(4, t0 + 200ms, 250ms));
    EXPECT_FALSE(log.young_pending(5, t0 + 200ms, 250ms));
}

TEST(YoungWork, ASubmissionIsYoungUntilAPollFindsItDone) {
    pennon_platform::ManualClock clock;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    EXPECT_FALSE(waits::young_work_pending(*d));
    const std::uint64_t before = ring_notes();
    EXPECT_FALSE(waits::poll_young_work(*d)) << "nothing submitted";
    EXPECT_EQ(ring_notes(), before) << "no poll without young work";

    const auto index = d->queue.submit({});
    EXPECT_TRUE(waits::young_work_pending(*d)) << "no poll has seen it done";
    (void)waits::poll_young_work(*d);  // the GPU may or may not have done it yet
    EXPECT_EQ(ring_notes(), before + 1) << "one poll, noted";
    ASSERT_TRUE(waits::wait_on_gpu(*d, index));
    EXPECT_FALSE(waits::young_work_pending(*d)) << "done after a poll";
    const std::uint64_t after_wait = ring_notes();
    EXPECT_FALSE(waits::poll_young_work(*d));
    EXPECT_EQ(ring_notes(), after_wait);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(YoungWork, WorkOlderThanTheAgeIsNotPolledFor) {
    pennon_platform::ManualClock clock;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto index = d->queue.submit({});
    clock.advance(249ms);
    EXPECT_TRUE(waits::young_work_pending(*d));
    clock.advance(1ms);
    EXPECT_FALSE(waits::young_work_pending(*d)) << "still in flight, but 250 ms old";
    const std::uint64_t before = ring_notes();
    EXPECT_FALSE(waits::poll_young_work(*d));
    EXPECT_EQ(ring_notes(), before);
    // A new submission is young again.
    d->queue.submit({});
    EXPECT_TRUE(waits::young_work_pending(*d));
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
    (void)index;
}

TEST(YoungWork, ASubmitThreadPollsForItself) {
    pennon_platform::ManualClock clock;
    Descriptors::Options options;
    options.submit_thread = true;
    auto d = testing::open_descriptors(options);
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->submit_thread);
    d->queue.submit({});
    EXPECT_TRUE(waits::young_work_pending(*d));
    const std::uint64_t before = ring_notes();
    EXPECT_FALSE(waits::poll_young_work(*d));
    EXPECT_EQ(ring_notes(), before) << "frames sent from their own thread: no poll from here";
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
}

TEST(YoungWork, ALostDeviceHasNoYoungWork) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    d->queue.submit({});
    d->mark_lost();
    const std::uint64_t before = ring_notes();
    EXPECT_FALSE(waits::young_work_pending(*d));
    EXPECT_FALSE(waits::poll_young_work(*d));
    EXPECT_EQ(ring_notes(), before);
}

}  // namespace
}  // namespace pennon_render_gpu::young_work_test

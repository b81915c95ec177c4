/*
 * Checks the parts that guard GPU work: memory failures, bounded waits, the budget override,
 * buffer packing, the submit thread and the ring of wait times. Failures are provoked on purpose,
 * by a failed allocation, a device marked lost or a job that blocks, and the tests then read the
 * flags and return values. Jobs run on another thread, so results are read after wait_idle.
 */
#include "render/gpu/buffer_writes.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include "base/panic.hpp"
#include "platform/thread.hpp"

#include <future>

#include <atomic>
#include <vector>

namespace pennon_render_gpu::descriptors_test {
namespace {

using namespace pennon_webgpu;

TEST(Descriptors, CheckMemoryReportsAnInjectedAllocationFailure) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    Buffer made;
    EXPECT_TRUE(d->check_memory([&] {
        made = d->device.create_buffer({"fits", 1024, BufferVertex | BufferCopyDst, false});
    }));
    EXPECT_FALSE(d->out_of_memory.load());
    EXPECT_FALSE(d->ran_out_at());

    // Makes just the next allocation fail, whatever its size. The counter then stays at 1 through
    // the validation error further down.
    d->device.fail_next_allocations(1);
    EXPECT_FALSE(d->check_memory([&] {
        made = d->device.create_buffer({"big", 64u << 20, BufferVertex | BufferCopyDst, false});
    }));
    EXPECT_TRUE(d->out_of_memory.load());
    EXPECT_TRUE(d->out_of_memory_seen.load());
    EXPECT_EQ(d->memory_failures.load(), 1u);
    EXPECT_TRUE(d->ran_out_at());

    // A validation error alone is not running out of memory.
    EXPECT_TRUE(d->check_memory([&] { d->device.create_buffer({"bad", 16, 0, false}); }));
    EXPECT_EQ(d->memory_failures.load(), 1u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(Descriptors, WaitsAreBoundedAndAnswerTheOutcome) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto index = d->queue.submit({});
    EXPECT_TRUE(waits::wait_on_gpu(*d, index));
    EXPECT_FALSE(d->lost->load());
    // The index waited on is the one that has already finished, so the false answer comes from the
    // lost mark and not from the work.
    d->mark_lost();
    EXPECT_FALSE(waits::wait_on_gpu(*d, index));  // a lost device is not waited on
}

TEST(BudgetOverride, MegabytesToBytesSaturate) {
    // 17592186044415 is 2^44 - 1, and shifting it by 20 bits still fits in 64. One more would be
    // 2^64, so it saturates. A number too long for 64 bits does not parse and gives no override.
    // Blanks around the number are allowed here.
    const std::pair<std::optional<std::string_view>, std::optional<std::uint64_t>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"-5", std::nullopt},
        {"12a", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"512", 512ull << 20},
        {" +64 ", 64ull << 20},
        {"17592186044415", 17592186044415ull << 20},  // the largest count that fits
        {"17592186044416", UINT64_MAX},
        {"18446744073709551615", UINT64_MAX},
    };
    for (auto [value, want] : cases) EXPECT_EQ(perf::parse_budget_override(value), want) << value.value_or("unset");
}

TEST(BufferBuilder, AlignedItemsUnderALimit) {
    BufferBuilder builder(4, 100);
    EXPECT_EQ(builder.start_pos(90).value(), 0u);
    EXPECT_FALSE(builder.start_pos(8, 16).has_value());  // would start at 96 and end at 104
    EXPECT_EQ(builder.size(), 90u);
    // The refused item left the size at 90, so this one aligns to 92 and ends at 100. Ending
    // exactly on the limit is allowed.
    EXPECT_EQ(builder.start_pos(8, 4).value(), 92u);
    EXPECT_EQ(builder.size(), 100u);
    BufferBuilder exact(0, 64);
    EXPECT_EQ(exact.start_pos(64).value(), 0u);
    BufferBuilder too_long(0, 64);
    EXPECT_FALSE(too_long.start_pos(65).has_value());
    // An alignment of 3 is no power of two and panics, while 0 is accepted above.
    EXPECT_THROW(BufferBuilder(3, 10), pennon::Panic);
}

TEST(SubmitThread, RunsJobsInOrderAndGivesThemBackOnceEnded) {
    auto thread = SubmitThread::start();
    ASSERT_TRUE(thread);
    std::vector<int> order;
    // The job runs later on the other thread, so i is captured by value. The second argument is
    // true for the third job alone and must not change the order.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(thread->send([&order, i] { order.push_back(i); }, i == 2).has_value());
    ASSERT_TRUE(thread->wait_idle(kGpuWaitLimit));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(thread->in_flight(), 0u);
    thread->stop();
    int ran = 0;
    auto sent = thread->send([&] { ++ran; }, false);
    ASSERT_FALSE(sent.has_value());
    EXPECT_EQ(thread->in_flight(), 0u);  // the count was taken back
    // The error holds the refused job itself, so the caller can still run it on its own thread.
    sent.error()();
    EXPECT_EQ(ran, 1);
}

TEST(SubmitThread, NamedWithinTheSystemsLimit) {
    // Linux keeps 15 characters of a thread name plus the closing null.
    static_assert(kSubmitThreadName.size() <= 15 && kWarmUpThreadName.size() <= 15 &&
                  kPipelineCacheThreadName.size() <= 15);
    auto thread = SubmitThread::start();
    ASSERT_TRUE(thread);
    std::string name;
    ASSERT_TRUE(thread->send([&] { name = pennon_platform::current_thread_name(); }, false).has_value());
    ASSERT_TRUE(thread->wait_idle(kGpuWaitLimit));
    EXPECT_EQ(name, kSubmitThreadName);
}

TEST(Descriptors, AStuckSubmitThreadIsNotWaitedForPastTheLimit) {
    Descriptors::Options options;
    options.submit_thread = true;
    auto d = testing::open_descriptors(options);
    ASSERT_TRUE(d);
    std::promise<void> release;
    // The job holds a copy of the shared future and blocks until release is set. Setting it after
    // the check lets the thread finish and go idle.
    auto released = release.get_future().share();
    ASSERT_TRUE(d->submit_thread->send([released] { released.wait(); }, false).has_value());
    d->sync_submits();  // gives up after the limit
    EXPECT_TRUE(d->lost->load());
    release.set_value();
    EXPECT_TRUE(d->submit_thread->wait_idle(kGpuWaitLimit));
}

TEST(WaitRing, NotesWrapAndKeepOrder) {
    waits::Ring ring;
    auto t = pennon_platform::now();
    // The ring has 256 slots, so the 257th note overwrites slot 0 with a start at 256 ms, later
    // than slot 255's at 255 ms. next counts on without wrapping, and each note lasts 1 ms, or
    // 1,000,000 ns.
    for (int i = 0; i < 257; ++i) ring.note(t + std::chrono::milliseconds(i), t + std::chrono::milliseconds(i + 1));
    EXPECT_EQ(ring.next.load(), 257u);
    EXPECT_EQ(ring.end[0].load() - ring.start[0].load(), 1'000'000u);  // slot 0 holds the 257th note
    EXPECT_GT(ring.start[0].load(), ring.start[255].load());
    // This is note 258, which lands in slot 1. A reversed pair is stored with equal ends, so a
    // length taken from it is 0 and cannot wrap below zero.
    ring.note(t + std::chrono::seconds(2), t + std::chrono::seconds(1));  // ends before it starts
    EXPECT_EQ(ring.start[1].load(), ring.end[1].load());
}

}  // namespace
}  // namespace pennon_render_gpu::descriptors_test

// The GPU side's rules on a manual clock, without a GPU: losses against the
// limit, the preparation budget and its debt, the harvest of GPU frame times
// and the hand-over queue's report line.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/hybrid/frame_path/gpu_frame.hpp"
#include "render/software/hybrid/gpu_side/losses.hpp"
#include "render/software/hybrid/gpu_side/prepare_budget.hpp"
#include "render/software/hybrid/twins/gpu_copy.hpp"
#include "render/software/hybrid/twins/handed_over.hpp"
#include "testlib/logs/log_lines.hpp"

namespace side_rules_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using namespace std::chrono_literals;
using pennon_platform::Instant;

TEST(GpuSideLosses, LimitAndForgiveness) {
    // Unset or unreadable text falls back to 2. A leading plus is read, but a trailing space or a
    // minus sign spoils the whole value, while "0" is a real limit and not a fallback.
    EXPECT_EQ(hy::parse_loss_limit(std::nullopt), 2u);
    EXPECT_EQ(hy::parse_loss_limit("+3"), 3u);
    EXPECT_EQ(hy::parse_loss_limit("0"), 0u);
    EXPECT_EQ(hy::parse_loss_limit("two"), 2u);
    EXPECT_EQ(hy::parse_loss_limit("3 "), 2u);
    EXPECT_EQ(hy::parse_loss_limit("-1"), 2u);
    EXPECT_TRUE(hy::oom_loss_counts("count"));
    EXPECT_FALSE(hy::oom_loss_counts("COUNT"));
    EXPECT_FALSE(hy::oom_loss_counts(std::nullopt));

    // `gaps` is one shorter than `past`, since the first loss has nothing before it. In the last
    // case the losses fall at 0, 1, 301 and 302 s: the count goes 1, 2, then one is forgiven and
    // it is 2 again, then 3, which meets the limit. A plain window of the last 300 s would hold
    // just two losses at 302 s and miss it.
    struct Case {
        const char* name;
        std::uint32_t limit;
        std::vector<pennon_platform::Duration> gaps;  // before each loss after the first
        std::vector<bool> past;                       // the verdict of each loss
    } cases[] = {
        {"the first is borne, a second within 300 s is not", 2, {60s}, {false, true}},
        {"a second loss 10 minutes later is borne", 2, {600s}, {false, false}},
        {"a limit of 1 keeps frames on the CPU at the first", 1, {}, {true}},
        {"a limit of 0 bears every loss", 0, {1s, 1s, 1s}, {false, false, false, false}},
        {"forgiveness is per 300 s: two quick, one after 5 min", 3, {1s, 300s, 1s}, {false, false, false, true}},
    };
    const Instant start = pennon_platform::now();
    for (const auto& c : cases) {
        hy::LossCount losses(c.limit);
        // Time is passed in with each loss, so minutes go by without sleeping.
        Instant at = start;
        for (std::size_t i = 0; i < c.past.size(); ++i) {
            if (i > 0) at += c.gaps[i - 1];
            EXPECT_EQ(losses.count(at), c.past[i]) << c.name << ", loss " << i + 1;
        }
    }
}

TEST(GpuSidePrepare, BudgetDebtAndPayBack) {
    // The budget is a tenth of the CPU time held between 20 and 100 ms: 500 gives 50, 100 would
    // give 10 and is raised to 20, 2000 would give 200 and is cut to 100. An unknown or negative
    // time gets the least, and an urgent frame gets the most whatever its time.
    struct Case {
        std::optional<float> cpu_ms;
        bool urgent;
        double budget_ms;
    } budgets[] = {{500.0f, false, 50},       {100.0f, false, 20}, {2000.0f, false, 100},
                   {std::nullopt, false, 20}, {-5.0f, false, 20},  {10.0f, true, 100}};
    for (const auto& c : budgets) {
        // A fresh budget for each case, as debt left by one would shrink the next.
        hy::PrepareBudget b;
        const double got = std::chrono::duration<double, std::milli>(b.take(c.urgent, c.cpu_ms)).count();
        EXPECT_DOUBLE_EQ(got, c.budget_ms) << c.cpu_ms.value_or(-1);
    }

    hy::PrepareBudget b;
    auto budget = b.take(false, 100.0f);
    EXPECT_EQ(budget, 20ms);
    // The allowance is the budget plus 20 ms, and what was spent beyond it becomes debt.
    EXPECT_FALSE(b.account(budget, 55ms));  // allowance 40 ms: 15 ms of debt, no line
    EXPECT_EQ(b.debt(), 15ms);
    // The debt is paid by the next frame, whose budget is then none.
    EXPECT_EQ(b.take(false, 100.0f), 0ms);
    // The 15 ms owed cost the frame its whole 20 ms budget, not just a part of it, and the debt
    // stops at zero.
    EXPECT_EQ(b.debt(), 0ms);

    hy::PrepareBudget c;
    budget = c.take(false, 100.0f);
    EXPECT_TRUE(c.account(budget, 90ms));  // 50 ms over: a line
    EXPECT_EQ(c.debt(), 50ms);
    EXPECT_EQ(c.take(false, 100.0f), 0ms);
    // A 20 ms budget pays 20 of the 50 ms owed; the rest waits for later frames.
    EXPECT_EQ(c.debt(), 30ms);
    EXPECT_FALSE(c.account(0ms, 10ms));  // within 20 ms of allowance
    // 480 ms over the allowance, on top of the 30 still owed, runs into the cap, so one very slow
    // frame can't hold up preparation for long.
    EXPECT_TRUE(c.account(0ms, 500ms));
    EXPECT_EQ(c.debt(), 100ms);  // never above 100 ms
}

// Without `done` the frame's finish is left unset, which `harvest` takes as still in flight.
hy::GpuFrame frame_at(Instant submitted, float main_ms, std::optional<pennon_platform::Duration> done) {
    hy::GpuFrame f;
    f.submitted = submitted;
    f.main_ms = main_ms;
    if (done) f.done->store(hy::done_ns(submitted, submitted + *done));
    return f;
}

TEST(GpuFrames, HarvestFiguresCarriesAndCloses) {
    const Instant t0 = pennon_platform::now();
    {
        // Finished after a main-thread wait that began 12 ms after it: 12 ms,
        // not its 5 ms of main-thread time.
        std::deque<hy::GpuFrame> q;
        q.push_back(frame_at(t0, 5.0f, 20ms));
        // The frame finishes at 20 ms, after both waits began. The earlier start gives the figure,
        // so neither 15 nor 20 ms comes out.
        const hy::Wait waits[] = {{t0 + 12ms, t0 + 18ms}, {t0 + 15ms, t0 + 25ms}};
        auto out = hy::harvest(q, t0 + 30ms, waits);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FLOAT_EQ(out[0].figure_ms, 12.0f);
        EXPECT_TRUE(q.empty());
    }
    {
        // Two in flight: the older closes with its time in flight, the newer is carried.
        std::deque<hy::GpuFrame> q;
        q.push_back(frame_at(t0, 2.0f, std::nullopt));
        q.push_back(frame_at(t0 + 10ms, 3.0f, std::nullopt));
        auto out = hy::harvest(q, t0 + 40ms, {});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_FLOAT_EQ(out[0].figure_ms, 40.0f);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].kind, 1u);
        // Sent at 10 ms and looked at 40 ms, the frame has been in flight for 30.
        EXPECT_FLOAT_EQ(q[0].carried_ms, 30.0f);
        // Finished later: at least its carried time.
        q[0].done->store(hy::done_ns(q[0].submitted, q[0].submitted + 31ms));
        out = hy::harvest(q, t0 + 50ms, {});
        ASSERT_EQ(out.size(), 1u);
        // The carried 30 ms wins over the 3 ms of main-thread time, and the 31 ms to the finish
        // isn't used.
        EXPECT_FLOAT_EQ(out[0].figure_ms, 30.0f);
    }
    {
        // A main thread of more than 3 s is marked.
        std::deque<hy::GpuFrame> q;
        q.push_back(frame_at(t0, 3500.0f, 1ms));
        auto out = hy::harvest(q, t0 + 4s, {});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(out[0].main_over_3s);
    }
    // A finish at or before the submission still gives 1, so a stored finish can be told apart
    // from zero.
    EXPECT_EQ(hy::done_ns(t0 + 1ms, t0), 1u);
    EXPECT_EQ(hy::done_ns(t0, t0), 1u);
}

TEST(HandedOver, RasterThreadCopiesAreFreedOnTheDrawingThreadWithOneLineAMinute) {
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    auto queue = std::make_shared<hy::handover::HandedOver>();
    // Weak pointers show when a handle is freed without keeping it alive.
    std::vector<std::weak_ptr<pennon_render::BitmapHandleImpl>> watched;
    auto drop_on_raster_thread = [&](int n) {
        std::vector<hy::GpuCopy> copies;
        for (int i = 0; i < n; ++i) {
            auto handle = std::make_shared<pennon_render::BitmapHandleImpl>();
            watched.push_back(handle);
            // The handle is moved in, so the copy is its last owner and dropping the copy decides
            // where it is freed.
            copies.emplace_back(std::move(handle), queue);
        }
        // The flag is set on a thread of its own, so the test's thread still counts as the drawing
        // one. The join makes sure the queue is filled before it is looked at.
        std::thread([&] {
            pennon_render_software::engine::RASTER_THREAD = true;
            copies.clear();
        }).join();
    };
    drop_on_raster_thread(100);
    EXPECT_EQ(queue->queued(), 100u);
    for (const auto& w : watched) EXPECT_FALSE(w.expired());
    EXPECT_EQ(queue->drain(clock.now()), 100u);
    for (const auto& w : watched) EXPECT_TRUE(w.expired());
    drop_on_raster_thread(3);
    clock.advance(10s);
    // These three are freed at once, but their line has to wait: the last one was written just 10
    // s before.
    EXPECT_EQ(queue->drain(clock.now()), 3u);
    auto said = lines.starting("Blind fix KX-219");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0],
              "Blind fix KX-219: 100 GPU copies of bitmaps or shapes were let go of last by a raster thread and freed "
              "on the drawing thread instead (100 since the start)");
    clock.advance(60s);
    // Nothing is queued by now; the drain still matters, as it writes the line held back for the
    // three.
    queue->drain(clock.now());
    said = lines.starting("Blind fix KX-219");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[1].find(": 3 GPU copies"), std::string::npos);

    // Dropped on this thread: freed at once.
    auto handle = std::make_shared<pennon_render::BitmapHandleImpl>();
    // The flag isn't set on this thread, so the copy's end frees the handle without a drain.
    std::weak_ptr<pennon_render::BitmapHandleImpl> w = handle;
    { hy::GpuCopy copy(std::move(handle), queue); }
    EXPECT_TRUE(w.expired());
}

}  // namespace

}  // namespace side_rules_test

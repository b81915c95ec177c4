/*
 * Drives the give-back calls against a manual clock and a fake relief that records each call, so
 * that waits of several seconds pass at once and at exact times. A test makes a request, waits in
 * real time until the background run has ended or sleeps on the manual clock, and only then
 * advances that clock; advancing earlier would let the run read a later time and shift its
 * deadline. The recorder, the counters and the parked reasons are shared by the whole process, so
 * the fixture drains and resets them around each test. The last test puts the system's own relief
 * back.
 */
#include "memory/memory_return.hpp"

#include "memory/memory_time.hpp"
#include "memory_test_support.hpp"
#include "platform/clock.hpp"
#include "platform/thread.hpp"
#include "testlib/wait/eventually.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace pennon_memory::memory_return {
namespace {

using namespace std::chrono_literals;
using memory_log::Level;

// A relief that records who called it and when (on the program's clock), and
// can be held inside the call.
struct Call {
    // Taken on entry to the relief, before any hold, so spacing checks compare the starts of
    // calls.
    pennon_platform::Instant at;
    std::thread::id thread;
    std::string thread_name;
};

// The lock guards every field. While `hold` is set a call stays in the relief with `inside` true,
// which lets a test act in the middle of a release.
struct Recorder {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
    bool hold = false;
    bool inside = false;
};

Recorder& recorder() {
    // Never deleted, so a background thread still running at process exit doesn't find it
    // destroyed.
    static auto* r = new Recorder;
    return *r;
}

std::uint64_t fake_relief() {
    Recorder& r = recorder();
    std::unique_lock lock(r.lock);
    r.calls.push_back(Call{pennon_platform::now(), std::this_thread::get_id(), pennon_platform::current_thread_name()});
    r.inside = true;
    r.changed.notify_all();
    // The wait lets go of the lock, so the test can still read inside() and calls() and clear the
    // hold.
    r.changed.wait(lock, [&] { return !r.hold; });
    r.inside = false;
    // 3 << 20 is 3145728 bytes, which the log lines show as 3.0 MB; two releases add up to 6 << 20
    // in GIVEN.
    return 3 << 20;
}

using pennon_testlib::eventually;

// Waits until a thread sleeps on the program's clock until `deadline`.
bool sleeping_until(pennon_platform::Instant deadline) {
    return eventually([&] {
        auto s = memory_time::testing::sleepers();
        // Only an exact match counts, so this also checks the deadline the run worked out, not
        // just that it sleeps.
        return std::find(s.begin(), s.end(), deadline) != s.end();
    });
}

class GiveBack : public ::testing::Test {
public:
    // Waits until every run has ended or sleeps until a time still to come: from
    // then on nothing happens until the clock moves.
    bool settled() {
        return eventually([&] {
            auto s = memory_time::testing::sleepers();
            // With no sleeper, a busy run is still working. A front deadline at or before the
            // present belongs to a thread that is due but hasn't woken yet, so that isn't settled
            // either.
            return s.empty() ? !testing::busy() : s.front() > clock.now();
        });
    }

protected:
    void SetUp() override {
        // A run left from an earlier test could still change the counters after the reset, so it
        // has to end first.
        ASSERT_TRUE(eventually([] { return !testing::busy(); }));
        testing::reset();
        test::reset_memory_state();
        // Must come after testing::reset(), which brings the system's relief back.
        testing::set_relief(Relief{"fake relief", &fake_relief});
        std::lock_guard lock(recorder().lock);
        recorder().calls.clear();
        recorder().hold = false;
    }
    void TearDown() override {
        {
            std::lock_guard lock(recorder().lock);
            // The hold goes first: a run stuck in the fake relief would stay busy however far the
            // clock moves.
            recorder().hold = false;
            recorder().changed.notify_all();
        }
        // Let every run finish on the manual clock before it goes.
        EXPECT_TRUE(eventually([&] {
            if (!testing::busy()) return true;
            // Each failed poll moves 5 s, the length of both the spacing wait and the lane's
            // follow-up wait, so sleeping runs come due.
            clock.advance(5s);
            return false;
        }));
        testing::reset();
        test::reset_memory_state();
    }
    std::size_t calls() {
        std::lock_guard lock(recorder().lock);
        return recorder().calls.size();
    }
    std::vector<Call> recorded() {
        std::lock_guard lock(recorder().lock);
        return recorder().calls;
    }
    void set_hold(bool hold) {
        std::lock_guard lock(recorder().lock);
        recorder().hold = hold;
        recorder().changed.notify_all();
    }
    bool inside() {
        std::lock_guard lock(recorder().lock);
        return recorder().inside;
    }

    pennon_platform::ManualClock clock;
    test::Lines lines;
};

TEST_F(GiveBack, RunsOnItsOwnThreadAndParksASecondRequest) {
    const auto t0 = clock.now();
    set_hold(true);
    give_back("first");
    // The first call must have recorded its time before the clock moves, or it would not read t0.
    ASSERT_TRUE(eventually([&] { return inside(); }));
    clock.advance(1s);
    give_back("second");  // parked: the first run is busy
    give_back("third");   // the first parked reason wins
    set_hold(false);
    // RELEASES goes up by two for each release, so 2 means the first has ended and its end time is
    // t0 + 1 s.
    ASSERT_TRUE(eventually([&] { return !inside() && calls() == 1 && RELEASES.load() == 2; }));
    // Waits 5 s on the program's clock after the first release ended (the clock
    // stood at t0 + 1 s then).
    ASSERT_TRUE(sleeping_until(t0 + 6s));
    EXPECT_EQ(calls(), 1u);
    // This reaches t0 + 5.9 s, just short of the deadline; the next 100 ms reach t0 + 6 s exactly.
    clock.advance(4900ms);
    EXPECT_EQ(calls(), 1u);
    clock.advance(100ms);
    ASSERT_TRUE(eventually([&] { return calls() == 2 && !testing::busy(); }));
    auto c = recorded();
    // One background thread serves both the first request and the parked one.
    EXPECT_EQ(c[0].thread, c[1].thread);
    EXPECT_NE(c[0].thread, std::this_thread::get_id());
    EXPECT_EQ(c[0].thread_name, "memory return");
    EXPECT_EQ(c[0].at, t0);
    EXPECT_EQ(c[1].at, t0 + 6s);
    auto l = lines.take();
    // Two lines for three requests: the third reason is dropped, not queued.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].level, Level::Info);
    EXPECT_EQ(l[0].text.rfind("Gave freed memory back to the system (first): 3.0 MB released in ", 0), 0u) << l[0].text;
    EXPECT_EQ(l[1].text.rfind("Gave freed memory back to the system (second): 3.0 MB released in ", 0), 0u);
    EXPECT_TRUE(l[1].text.ends_with(" ms (fake relief)")) << l[1].text;
    EXPECT_EQ(RELEASES.load(), 4u);
    EXPECT_EQ(GIVEN.load(), 6u << 20);
}

TEST_F(GiveBack, SpacedFiveSecondsApart) {
    const auto t0 = clock.now();
    give_back("first");
    ASSERT_TRUE(eventually([&] { return calls() == 1 && !testing::busy(); }));
    clock.advance(2s);
    give_back("second");
    // The 5 s count from the last release, not from the request: asked at t0 + 2 s, it sleeps
    // until t0 + 5 s and not t0 + 7 s.
    ASSERT_TRUE(sleeping_until(t0 + 5s));
    clock.advance(2900ms);
    EXPECT_EQ(calls(), 1u);
    clock.advance(100ms);
    ASSERT_TRUE(eventually([&] { return calls() == 2 && !testing::busy(); }));
    EXPECT_EQ(recorded()[1].at, t0 + 5s);

    // Asked every second for 20 s: never two releases within 5 s.
    for (int s = 0; s < 20; ++s) {
        give_back("often");
        // Settling before the step lets the run fix its deadline at the present second; settling
        // after it lets a run that came due record its time before the clock moves on.
        ASSERT_TRUE(settled());
        clock.advance(1s);
        ASSERT_TRUE(settled());
    }
    // The last requests may still be parked or asleep, so a few 5 s steps let them finish.
    for (int i = 0; i < 10 && testing::busy(); ++i) {
        clock.advance(5s);
        ASSERT_TRUE(settled());
    }
    ASSERT_FALSE(testing::busy());
    auto c = recorded();
    // Two releases came before the loop, so at least two must come from it; otherwise the spacing
    // check would prove little.
    ASSERT_GE(c.size(), 4u);
    for (std::size_t i = 1; i < c.size(); ++i) EXPECT_GE(c[i].at - c[i - 1].at, 5s) << i;
}

TEST_F(GiveBack, MissingReliefTurnsTheFeatureOff) {
    testing::set_relief(std::nullopt);
    give_back("first");
    // The lack of a relief shows only when the first run looks for it; that run logs the line and
    // clears AVAILABLE.
    ASSERT_TRUE(eventually([] { return !AVAILABLE.load() && !testing::busy(); }));
    auto l = lines.take();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].text, "Giving freed memory back to the system is not available here (no malloc_trim)");
    // Read after that run, so the later check holds whatever the run itself added.
    const std::uint32_t releases = RELEASES.load();
    give_back("later");
    give_back_join(1, 0, "join");
    give_back_shed("shed");
    EXPECT_FALSE(testing::busy());  // nothing started
    EXPECT_EQ(RELEASES.load(), releases);
    EXPECT_EQ(JOIN_STARTED.load(), 0u);
    EXPECT_TRUE(lines.take().empty());
}

TEST_F(GiveBack, JoinedOncePerSlotAndEntry) {
    // The first argument is the entry and the second the slot; a repeat of the same pair is
    // ignored.
    give_back_join(7, 1, "join: the old scene was collected");
    ASSERT_TRUE(eventually([] { return JOIN_DONE.load() == 1 && !testing::busy(); }));
    give_back_join(7, 1, "join: the old scene was collected");
    EXPECT_FALSE(testing::busy());  // nothing started
    EXPECT_EQ(JOIN_STARTED.load(), 1u);
    EXPECT_EQ(recorded()[0].thread_name, "memory return");

    // Within 1 s of another release: slot 0 is marked served without a run,
    // slot 1 is left as it was.
    clock.advance(10s);
    give_back("plain");
    ASSERT_TRUE(eventually([&] { return calls() == 2 && !testing::busy(); }));
    clock.advance(500ms);
    give_back_join(8, 0, "a scene change settled");
    give_back_join(8, 1, "a scene change settled");
    EXPECT_FALSE(testing::busy());
    EXPECT_EQ(JOIN_STARTED.load(), 1u);
    clock.advance(3s);
    give_back_join(8, 0, "a scene change settled");  // already served
    EXPECT_FALSE(testing::busy());
    EXPECT_EQ(JOIN_STARTED.load(), 1u);
    give_back_join(8, 1, "a scene change settled");
    // The clock stands 3.5 s after the plain release and isn't advanced here, so a join doesn't
    // wait out the 5 s spacing; only the 1 s rule holds it back.
    ASSERT_TRUE(eventually([] { return JOIN_DONE.load() == 2 && !testing::busy(); }));
    EXPECT_EQ(calls(), 3u);
}

TEST_F(GiveBack, ShedLaneTakesTheParkedReason) {
    alloc_admission::note_alloc_failed();  // the window opens
    ASSERT_EQ(refusal::stage(), refusal::Stage::Refusing);
    // Drops whatever opening the window logged, so that later checks see only the lane's line.
    lines.take();
    // While allocations are refused, a shed only leaves its reason; the release waits for
    // lane_frame(true).
    give_back_shed("a cache shed");
    give_back_shed("a later shed");  // the first parked reason wins
    EXPECT_FALSE(testing::busy());   // parked for the lane
    EXPECT_EQ(calls(), 0u);

    lane_frame(false);  // no shed and frame yet: nothing
    EXPECT_FALSE(testing::busy());
    EXPECT_EQ(calls(), 0u);
    const auto ran_at = clock.now();
    lane_frame(true);
    // The follow-up reads the footprint 5 s later.
    ASSERT_TRUE(sleeping_until(ran_at + 5s));
    // The release has already run; what sleeps is the follow-up, which writes the only line, so
    // none is there yet.
    EXPECT_EQ(calls(), 1u);
    EXPECT_EQ(LANE_RAN.load(), 1u);
    EXPECT_TRUE(lines.all().empty());
    clock.advance(5s);
    ASSERT_TRUE(eventually([&] { return !lines.all().empty() && !testing::busy(); }));
    auto l = lines.take();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].level, Level::Info);
    const std::string& t = l[0].text;
    EXPECT_EQ(t.rfind("Memory: gave freed memory back after the first frame drawn short of memory (a cache shed): "
                      "footprint ",
                      0),
              0u)
        << t;
    EXPECT_NE(t.find(" at +5 s, caches still refused; the call took "), std::string::npos) << t;
    EXPECT_NE(t.find(" ms (fake relief); the episode's sheds let go of 0.0 MB of the refusable caches (said once an "
                     "episode; shed-design B4)"),
              std::string::npos)
        << t;
    EXPECT_EQ(recorded()[0].thread_name, "memory return");

    // Served for this entry and failure count: nothing more.
    clock.advance(10s);
    // The window is still the same one, so a second frame doesn't release again.
    lane_frame(true);
    EXPECT_FALSE(testing::busy());
    EXPECT_EQ(calls(), 1u);
    // Now that the lane served this entry, a shed gives back plainly.
    give_back_shed("another shed");
    // 15 s have passed since the lane's release, so this one starts without the clock moving.
    ASSERT_TRUE(eventually([&] { return calls() == 2; }));
}

TEST_F(GiveBack, LaneWithoutParkedReasonUsesItsOwn) {
    alloc_admission::note_alloc_failed();
    const auto ran_at = clock.now();
    // No shed left a reason, so the line carries the lane's own text.
    lane_frame(true);
    ASSERT_TRUE(sleeping_until(ran_at + 5s));
    EXPECT_EQ(calls(), 1u);
    clock.advance(5s);
    // Other threads may log too: look for the lane's line, not at the last one.
    const auto has_line = [&] {
        for (const auto& r : lines.all()) {
            if (r.text.find("(a shed while short of memory): footprint ") != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(eventually([&] { return has_line() && !testing::busy(); }));
}

TEST_F(GiveBack, ThreadThatCannotStart) {
    testing::fail_spawns(true);
    give_back("first");
    give_back("second");
    auto l = lines.take();
    // Two failed starts give one warning.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].level, Level::Warn);
    EXPECT_EQ(l[0].text,
              "Could not start a thread to give freed memory back: Resource temporarily unavailable (said "
              "once)");
    EXPECT_FALSE(testing::busy());
    testing::fail_spawns(false);
    // A failed start neither switches the feature off nor counts as a release: the next request
    // runs at once, with the clock unmoved.
    give_back("third");
    ASSERT_TRUE(eventually([&] { return calls() == 1; }));
}

// On the calling thread, at once, counted alike; only the line differs.
TEST_F(GiveBack, AReleaseSaysItsLineAndAnUnsaidOneDoesNot) {
    struct Case {
        bool said;
        std::size_t lines;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.said);
        // The counters carry over between the two cases, so each one checks the difference.
        const std::uint32_t runs = releases();
        const std::uint64_t given_before = given();
        // Both cases run at the same clock time, so a direct release isn't held to the 5 s
        // spacing.
        EXPECT_TRUE(c.said ? release("a test") : release_unsaid("a test"));
        const auto r = recorded();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().thread, std::this_thread::get_id());
        EXPECT_EQ(releases(), runs + 2);
        EXPECT_EQ(given(), given_before + (3 << 20));
        const auto l = lines.take();
        ASSERT_EQ(l.size(), c.lines);
        if (c.said) {
            EXPECT_NE(l[0].text.find("Gave freed memory back to the system (a test): 3.0 MB"), std::string::npos);
        }
    }
    EXPECT_EQ(calls(), 2u);
}

// The real relief on this system.
TEST_F(GiveBack, SystemReliefGivesBack) {
    // Drops the fake relief from SetUp, so the line below names malloc_trim.
    testing::reset();
    clock.advance(10s);
    {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 200; ++i) {
            // 200 blocks of 64 KiB are 12.5 MiB. Each is below glibc's default mmap threshold of
            // 128 KiB, so freed blocks go back to the heap, where malloc_trim can release them.
            // Filling them makes their pages real memory.
            blocks.emplace_back(new char[64 * 1024]);
            std::fill_n(blocks.back().get(), 64 * 1024, char(i));
        }
    }
    EXPECT_TRUE(release("a test"));
    auto l = lines.take();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].text.find(" ms (malloc_trim)"), std::string::npos) << l[0].text;
}

}  // namespace
}  // namespace pennon_memory::memory_return

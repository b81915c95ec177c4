/*
 * Runs the launcher's event loop on the test's thread, with events posted through its proxy, and
 * checks their order, the exit and the waking. Each loop test gives run() a handler that tells the
 * calls apart by type: the first turn, a posted event or a passed deadline. The handler ends the
 * loop with exit(), whose code run() then returns.
 */
#include "desktop/launcher/events/event_loop.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace pennon_launcher::event_loop_test {
namespace {

using Call = LauncherLoop::Call;

// Events posted from several threads arrive one at a time, each thread's in
// its own order, after the loop's first turn.
TEST(LauncherLoop, EventsFromThreadsArriveInOrderAfterTheFirstTurn) {
    LauncherLoop loop;
    constexpr int threads = 4, each = 200;
    std::vector<std::uint64_t> last(threads, 0);
    int seen = 0;
    bool started = false, ordered = true, started_first = true;
    std::vector<std::thread> posters;
    auto proxy = loop.proxy();
    // Posting may begin before run() does, so started_first also covers events that were already
    // waiting when the loop started.
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([proxy, t] {
            // The id holds both sender and number: the fifth event of thread 2 is 2005. That works
            // as long as each stays below 1000. Counting starts at 1 because last starts at 0.
            for (int i = 1; i <= each; ++i)
                ASSERT_TRUE(proxy.send(LauncherEvent::StartingEnded{static_cast<std::uint64_t>(t) * 1000 + i}));
        });
    int code = loop.run([&](LauncherLoop& l, Call call) {
        if (std::holds_alternative<LauncherLoop::Started>(call)) {
            started = true;
            return;
        }
        auto* event = std::get_if<LauncherEvent>(&call);
        ASSERT_NE(event, nullptr);
        if (!started) started_first = false;
        auto id = std::get<LauncherEvent::StartingEnded>(event->value).id;
        auto t = id / 1000, i = id % 1000;
        // Order is checked per thread only; events of different threads may interleave freely.
        if (i != last[t] + 1) ordered = false;
        last[t] = i;
        if (++seen == threads * each) l.exit(3);
    });
    // The threads have to be joined before the vector goes, since destroying a joinable
    // std::thread ends the program.
    for (auto& p : posters) p.join();
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(started_first);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(seen, threads * each);
}

TEST(LauncherLoop, ExitEndsTheTurnAndLaterPostsFailOnceTheLoopIsGone) {
    // Declared outside the block so that the proxy outlives the loop; a send after that returns
    // false.
    std::optional<LauncherProxy> kept;
    int handled = 0;
    {
        LauncherLoop loop;
        kept = loop.proxy();
        kept->send(LauncherEvent::Show{});
        kept->send(LauncherEvent::Quit{});
        kept->send(LauncherEvent::Show{});
        int code = loop.run([&](LauncherLoop& l, Call call) {
            auto* event = std::get_if<LauncherEvent>(&call);
            if (!event) return;
            ++handled;
            if (std::holds_alternative<LauncherEvent::Quit>(event->value)) l.exit(0);
        });
        EXPECT_EQ(code, 0);
    }
    // The Show after Quit was not handled.
    EXPECT_EQ(handled, 2);
    EXPECT_FALSE(kept->send(LauncherEvent::Show{}));
}

TEST(LauncherLoop, WakesAtItsDeadlineWithoutEvents) {
    LauncherLoop loop;
    // Nothing is posted here, so the deadline set on the first turn is what brings the second
    // call.
    int code = loop.run([&](LauncherLoop& l, Call call) {
        if (std::holds_alternative<LauncherLoop::Started>(call))
            l.wait_until(pennon_platform::now() + std::chrono::milliseconds(5));
        if (std::holds_alternative<LauncherLoop::Woke>(call)) l.exit(7);
    });
    EXPECT_EQ(code, 7);
}

// Pins positions in the variant: a type added or moved in front of one of these shifts its index
// and fails here.
TEST(LauncherEvent, VariantsKeepTheirIndex) {
    EXPECT_EQ(LauncherEvent(LauncherEvent::Play{}).index(), 0u);
    EXPECT_EQ(LauncherEvent(LauncherEvent::Clear{}).index(), 9u);
    EXPECT_EQ(LauncherEvent(LauncherEvent::ShowNotice{}).index(), 14u);
    EXPECT_EQ(LauncherEvent(LauncherEvent::Quit{}).index(), 21u);
    EXPECT_EQ(std::variant_size_v<LauncherEvent::Variant>, 22u);
}

}  // namespace
}  // namespace pennon_launcher::event_loop_test

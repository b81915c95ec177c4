// The router's wait after frames moved to the CPU for want of GPU memory: 10 s,
// doubled when frames had come back less than the wait before (60 s at most),
// its line said at most once a minute; the memory policy refuses the GPU side
// while it holds.
#include <gtest/gtest.h>

#include "render/software/hybrid/memory/router_hooks.hpp"
#include "render/software/hybrid/router/memory_wait.hpp"
#include "render/software/hybrid/router/router.hpp"

namespace memory_wait_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using pennon_platform::Instant;
using std::chrono::seconds;

TEST(HybridMemoryWait, DoublesOnQuickReturnsAndSaysItsLineOnceAMinute) {
    const Instant t0{};
    hy::MemoryWait wait;
    EXPECT_FALSE(wait.holds(t0));
    // Step: seconds since t0 of the move, of the return before it (none: -1),
    // the wait after it and whether the line is said with its count.
    struct Step {
        int moved_at, came_back_at, wait_s;
        const char* line;
    };
    const Step steps[] = {
        {0, -1, 10, "(1 since the last such line): back no sooner than 10 s"},
        {15, 12, 20, nullptr},       // back 3 s after a return: doubled, said a minute later
        {40, 30, 40, nullptr},       // doubled again
        {100, 95, 60, "(3 since"},   // at most 60 s; a minute since the line
        {400, 300, 10, "(1 since"},  // a return long ago: 10 s again
        {430, -1, 10, nullptr},      // no return since: 10 s, the line a minute later
    };
    for (const auto& s : steps) {
        if (s.came_back_at >= 0) wait.came_back(t0 + seconds(s.came_back_at));
        const auto line = wait.moved(t0 + seconds(s.moved_at));
        EXPECT_EQ(wait.backoff(), seconds(s.wait_s)) << s.moved_at;
        ASSERT_EQ(line.has_value(), s.line != nullptr) << s.moved_at;
        if (line) {
            EXPECT_NE(line->find("Frames moved to the CPU for want of GPU memory"), std::string::npos);
            EXPECT_NE(line->find(s.line), std::string::npos) << *line;
        }
    }
    EXPECT_TRUE(wait.holds(t0 + seconds(439)));
    EXPECT_FALSE(wait.holds(t0 + seconds(440)));
    EXPECT_EQ(wait.left(t0 + seconds(435)), std::optional<pennon_platform::Duration>(seconds(5)));
    EXPECT_FALSE(wait.left(t0 + seconds(440)).has_value());
}

TEST(HybridMemoryWait, TheRoutersWaitRefusesTheGpuSideWhileFramesAreOnTheCpu) {
    const Instant t0{};
    hy::Router router(t0, {});
    router.switch_to(hy::Side::Gpu, t0, "a test");
    (void)router.memory_wait().moved(t0 + seconds(5));  // came back 5 s before: 20 s
    router.switch_to(hy::Side::Cpu, t0 + seconds(5), "a test");
    for (const auto& [at, holds] : {std::pair{20, true}, std::pair{24, true}, std::pair{25, false}}) {
        hy::BackendMemory::Frame frame;
        frame.now = t0 + seconds(at);
        hy::reach_router(frame, router);
        EXPECT_EQ(frame.moved_for_memory_lately, holds) << at;
    }
}

}  // namespace

}  // namespace memory_wait_test

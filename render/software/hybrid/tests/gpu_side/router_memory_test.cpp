// The memory policy's level reaching the router: the system's GPU budget
// nearly used makes the router's memory tight and frames come back to the CPU
// whenever it fits; the budget freed again lifts it.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "render/gpu/device/budget_check.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "testlib/logs/log_lines.hpp"

namespace router_memory_test {

namespace {

using namespace pennon_render_software::hybrid::testing;

TEST(HybridRouterMemory, TheSystemBudgetSetsTheRoutersMemoryTight) {
    pennon_platform::ManualClock clock;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    std::uint64_t usage = 100 * MiB;
    d->memory_report = [&usage] { return std::optional(gpu::MemoryReport{1024 * MiB, usage, 1024 * MiB, true}); };
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    Hybrid hybrid(32, 32, d);
    auto bitmap = *hybrid.backend->register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    const auto frame = [&] {
        hybrid.frame(bitmap_frame(bitmap));
        clock.advance(std::chrono::milliseconds(1100));
    };
    frame();
    EXPECT_FALSE(hybrid.backend->router().memory_tight());

    usage = 900 * MiB;  // past 85 %: tight
    frame();
    EXPECT_TRUE(hybrid.backend->router().memory_tight());
    EXPECT_TRUE(hybrid.backend->router().fits_policy());
    EXPECT_FALSE(lines.starting("Router: frames come back to the CPU whenever it fits").empty());

    usage = 100 * MiB;
    frame();
    EXPECT_FALSE(hybrid.backend->router().memory_tight());
    EXPECT_FALSE(hybrid.backend->router().fits_policy());
}

}  // namespace

}  // namespace router_memory_test

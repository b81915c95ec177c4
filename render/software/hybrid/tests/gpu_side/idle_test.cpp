// Letting go while idle, on lavapipe with a manual clock: twins no frame drew
// for the idle time go (one sample a second), twins not used by the current
// frame are shed, a side unused for 60 s is let go, and a side whose picture
// is past the device's texture limit is not made.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/twin.hpp"
#include "testlib/logs/log_lines.hpp"

namespace idle_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using namespace std::chrono_literals;

TEST(HybridGpuIdle, IdleTwinsAndAnUnusedSideAreLetGo) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    pennon_platform::ManualClock clock;
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    Hybrid hybrid(32, 32, d);
    auto a = *hybrid.backend->register_bitmap(solid(4, 4, {255, 0, 0, 255}));
    auto b = *hybrid.backend->register_bitmap(solid(4, 4, {0, 0, 255, 255}));
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    CommandList both = bitmap_frame(a);
    const CommandList second = bitmap_frame(b);
    for (const auto& c : second.commands()) both.commands().push_back(pennon_render::clone_command(c));
    hybrid.frame(std::move(both));
    hy::GpuSide* side = hybrid.backend->gpu_side();
    ASSERT_NE(side, nullptr);
    auto& soft_a = pennon_render_software::soft_bitmap(a);
    auto& soft_b = pennon_render_software::soft_bitmap(b);
    EXPECT_TRUE(soft_a.has_gpu() && soft_b.has_gpu());

    // Two samples within a second count once; after the idle time, a twin the
    // frames kept drawing stays and the other goes.
    EXPECT_EQ(side->let_go_idle(clock.now(), 10s), 0u);
    clock.advance(500ms);
    EXPECT_EQ(side->let_go_idle(clock.now(), 10s), 0u);
    EXPECT_EQ(side->frame_history.size(), 1u);
    for (int i = 0; i < 11; ++i) {
        clock.advance(1s);
        hybrid.frame(bitmap_frame(a));
        side->let_go_idle(clock.now(), 10s);
    }
    EXPECT_TRUE(soft_a.has_gpu());
    EXPECT_FALSE(soft_b.has_gpu());
    EXPECT_TRUE(soft_b.idle_dropped.load());
    // Drawn again: made again and counted as a remake.
    const auto remade = hy::IDLE_REMADE.load();
    hybrid.frame(bitmap_frame(b));
    EXPECT_TRUE(soft_b.has_gpu());
    EXPECT_EQ(hy::IDLE_REMADE.load(), remade + 1);

    // Shed: what the current frame didn't draw goes.
    const auto shed = side->shed_unused_since(side->frames_drawn, clock.now());
    EXPECT_EQ(shed.bitmaps, 1u);  // `a`, drawn one frame earlier
    EXPECT_FALSE(soft_a.has_gpu());
    EXPECT_TRUE(soft_b.has_gpu());

    // Frames back on the CPU: after 60 s without a GPU frame the side goes.
    hybrid.backend->set_side_for_test(hy::Side::Cpu);
    hybrid.frame(bitmap_frame(a));
    hybrid.backend->release_unused(false);
    EXPECT_NE(hybrid.backend->gpu_side(), nullptr);
    clock.advance(61s);
    hybrid.backend->release_unused(false);
    EXPECT_EQ(hybrid.backend->gpu_side(), nullptr);
    EXPECT_EQ(lines.starting("Let go of the GPU side: unused for 60 s").size(), 1u);
    // Its twins are another side's now: the next side makes its own.
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(b));
    ASSERT_NE(hybrid.backend->gpu_side(), nullptr);
    EXPECT_FALSE(hy::twin_bitmap_missing(b, hybrid.backend->gpu_side()->side_id));
    EXPECT_TRUE(hy::twin_bitmap_missing(a, hybrid.backend->gpu_side()->side_id));
}

TEST(HybridGpuIdle, ASidePastTheTextureLimitIsNotMade) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    pennon::testing::LogLines lines("pennon_render_software::hybrid");
    const std::uint32_t limit = d->limits.max_texture_dimension_2d;
    Hybrid hybrid(limit + 1, 4, d);
    auto lent = hybrid.backend->gpu_for("a test");
    ASSERT_FALSE(lent);
    EXPECT_EQ(lent.error().detail, "a test: Render target texture cannot be larger than " + std::to_string(limit) +
                                       "px on either dimension (requested " + std::to_string(limit + 1) + " x 4)");
    // Nothing recorded through an operation; through a frame, frames stay on the CPU.
    EXPECT_FALSE(hybrid.backend->inspect().raster_off.has_value());
    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    hybrid.backend->submit_frame(swf::Color{255, 255, 255, 255}, CommandList{}, {});
    EXPECT_EQ(hybrid.backend->inspect().raster_off, std::optional<std::string>("the GPU side couldn't be made"));
    EXPECT_EQ(lines.starting("Couldn't make the GPU side, drawing on the CPU: Render target texture").size(), 1u);
}

}  // namespace

}  // namespace idle_test

// release_unused lets the GPU side's textures go that no frame drew for the
// idle time (10 s unless PENNON_GPU_TEXTURE_IDLE says otherwise), on lavapipe
// described as an integrated GPU.
#include <gtest/gtest.h>

#include "platform/clock.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace idle_textures_test {

namespace {

using namespace pennon_render_software::hybrid::testing;

TEST(HybridReleaseUnused, TexturesNoFrameDrewForTheIdleTimeGo) {
    pennon_platform::ManualClock clock;
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    auto drawn = *b.register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    auto left = *b.register_bitmap(solid(8, 8, {0, 255, 0, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(left));
    ASSERT_TRUE(b.inspect().drew_on_gpu);
    const auto side = b.gpu_side()->side_id;
    ASSERT_FALSE(hy::twin_bitmap_missing(left, side));

    b.release_unused(false);
    for (int s = 1; s <= 11; ++s) {
        clock.advance(std::chrono::seconds(1));
        hybrid.frame(bitmap_frame(drawn));
        b.release_unused(false);
        if (s < 10) {
            ASSERT_FALSE(hy::twin_bitmap_missing(left, side)) << s << " s";
        }
    }
    ASSERT_NE(b.gpu_side(), nullptr);
    EXPECT_TRUE(hy::twin_bitmap_missing(left, side));
    EXPECT_FALSE(hy::twin_bitmap_missing(drawn, side));
}

}  // namespace

}  // namespace idle_textures_test

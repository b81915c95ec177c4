// A render that made frame textures (the render core's flag on the drawing
// thread) draws on the CPU while the GPU side is kept (KX-135), the side made
// for the frames after it; without the kept side the flag changes nothing.
// On lavapipe described as an integrated GPU.
#include <gtest/gtest.h>

#include "memory/player_registry.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"

namespace frame_textures_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
namespace mt = pennon_memory::memory_transient;

struct FrameTexturesCase {
    const char* what;
    bool keep;
    bool side_first;  // the side was made by an earlier frame
    bool on_gpu;      // where the frame with the flag draws
};

TEST(HybridFrameTextures, AKeptSideLeavesFramesThatMadeFrameTexturesToTheCpu) {
    const FrameTexturesCase cases[] = {
        {"kept side, made", true, true, false},
        {"kept side, not made yet", true, false, false},
        {"side not kept", false, true, true},
    };
    for (const auto& c : cases) {
        auto d = open_integrated();
        ASSERT_TRUE(d);
        Hybrid hybrid(32, 32, d);
        auto& b = *hybrid.backend;
        b.set_keep_gpu_side(c.keep);
        auto bitmap = *b.register_bitmap(solid(8, 8, {255, 0, 0, 255}));
        b.set_side_for_test(hy::Side::Gpu);
        if (c.side_first) {
            mt::clear_drawn();
            hybrid.frame(bitmap_frame(bitmap));
            ASSERT_TRUE(b.inspect().drew_on_gpu) << c.what;
        }
        mt::clear_drawn();
        mt::set_drawn();
        const auto picture = hybrid.frame(bitmap_frame(bitmap));
        EXPECT_EQ(b.inspect().drew_on_gpu, c.on_gpu) << c.what;
        ASSERT_EQ(picture.size(), 32u * 32u * 4u) << c.what;
        EXPECT_EQ(picture[0], 255) << c.what;  // the bitmap's red, whichever side drew it
        EXPECT_NE(b.gpu_side(), nullptr) << c.what;
        EXPECT_EQ(b.router().side(), hy::Side::Gpu) << c.what;
        // The render after it made none: the GPU draws again.
        mt::clear_drawn();
        hybrid.frame(bitmap_frame(bitmap));
        EXPECT_TRUE(b.inspect().drew_on_gpu) << c.what;
    }
    mt::clear_drawn();
}

}  // namespace

}  // namespace frame_textures_test

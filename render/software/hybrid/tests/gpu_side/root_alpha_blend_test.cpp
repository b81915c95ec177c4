// Alpha and Erase blends placed on the frame itself change nothing: a frame has
// no alpha of its own (its picture stays opaque), on the GPU side as on the CPU.
#include <gtest/gtest.h>

#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/tests/env_var.hpp"

namespace root_alpha_blend_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using pennon_render_software::testing::EnvVar;

constexpr std::uint32_t kSide = 32;

pennon_render::Matrix box(float x, float y, float w, float h) {
    pennon_render::Matrix m;
    m.a = w;
    m.d = h;
    m.tx = swf::Twips{static_cast<std::int32_t>(x * 20)};
    m.ty = swf::Twips{static_cast<std::int32_t>(y * 20)};
    return m;
}

// A band under a blended group that would punch or fade it.
CommandList frame_with(pennon_render::BlendMode mode) {
    CommandList inner;
    inner.draw_rect({0, 0, 0, 64}, box(0, 0, kSide, kSide));
    CommandList l;
    l.draw_rect({200, 40, 40, 255}, box(0, 8, kSide, 16));
    const swf::Twips side{static_cast<std::int32_t>(kSide * 20)};
    l.blend(std::move(inner), pennon_render::RenderBlendMode{mode, nullptr},
            {swf::Twips{0}, side, swf::Twips{0}, side});
    return l;
}

TEST(HybridRootAlphaBlend, AlphaAndEraseOnTheFrameLeaveItAsTheCpuDrawsIt) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    for (const auto mode : {pennon_render::BlendMode::Alpha, pennon_render::BlendMode::Erase}) {
        std::vector<std::uint8_t> expected;
        {
            EnvVar pin("PENNON_ROUTE", "cpu");
            Hybrid cpu(kSide, kSide, d);
            expected = cpu.frame(frame_with(mode));
            ASSERT_FALSE(cpu.backend->inspect().drew_on_gpu);
        }
        EnvVar pin("PENNON_ROUTE", "gpu");
        Hybrid gpu(kSide, kSide, d);
        gpu.backend->set_side_for_test(hy::Side::Gpu);
        const auto got = gpu.frame(frame_with(mode));
        ASSERT_TRUE(gpu.backend->inspect().drew_on_gpu);
        ASSERT_EQ(got.size(), expected.size());
        ASSERT_EQ(got.size(), std::size_t{kSide} * kSide * 4);
        int largest = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            largest = std::max(largest, std::abs(int{got[i]} - int{expected[i]}));
        EXPECT_LE(largest, 1) << static_cast<int>(mode);
        // The band and the white around it stay opaque.
        for (std::size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], 255) << i / 4;
        EXPECT_NEAR(got[(std::size_t{16} * kSide + 16) * 4], 200, 1);
    }
}

}  // namespace

}  // namespace root_alpha_blend_test

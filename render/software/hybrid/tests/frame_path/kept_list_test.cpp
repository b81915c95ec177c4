// The translation tells whether a frame's list holds a GPU object itself (so
// that its kept copy is freed on the drawing thread rather than the frame
// worker), and a kept list goes at the next frame's start; on lavapipe
// described as an integrated GPU.
#include <gtest/gtest.h>

#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"

namespace kept_list_test {

namespace {

using namespace pennon_render_software::hybrid::testing;

TEST(HybridKeptList, TheTranslationSeesGpuObjectsOfTheList) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    auto cpu_bitmap = *b.register_bitmap(solid(4, 4, {255, 0, 0, 255}));
    b.set_side_for_test(hy::Side::Gpu);
    hybrid.frame(bitmap_frame(cpu_bitmap));
    hy::GpuSide* side = b.gpu_side();
    ASSERT_NE(side, nullptr);
    auto gpu_bitmap = *side->renderer->register_bitmap(solid(4, 4, {0, 255, 0, 255}));

    auto holds = [&](const CommandList& list) {
        bool seen = false;
        (void)hy::to_gpu(*side, list, &seen);
        return seen;
    };
    const pennon_render::Transform t;
    const auto region = pennon_render::PixelRegion::for_whole_size(4, 4);
    CommandList plain = bitmap_frame(cpu_bitmap);
    EXPECT_FALSE(holds(plain));

    CommandList direct;
    direct.render_bitmap(gpu_bitmap, t, false, pennon_render::PixelSnapping::Never, region);
    EXPECT_TRUE(holds(direct));

    CommandList stage3d;
    stage3d.render_stage3d(gpu_bitmap, t);
    EXPECT_TRUE(holds(stage3d));

    CommandList inner;
    inner.render_bitmap(gpu_bitmap, t, false, pennon_render::PixelSnapping::Never, region);
    CommandList nested = bitmap_frame(cpu_bitmap);
    nested.blend(std::move(inner), pennon_render::RenderBlendMode{}, {});
    EXPECT_TRUE(holds(nested));

    CommandList nested_plain;
    nested_plain.blend(bitmap_frame(cpu_bitmap), pennon_render::RenderBlendMode{}, {});
    EXPECT_FALSE(holds(nested_plain));
}

TEST(HybridKeptList, AKeptListGoesAtTheNextFrameOnEitherThread) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(32, 32, d);
    auto& b = *hybrid.backend;
    b.set_side_for_test(hy::Side::Gpu);
    auto first = *b.register_bitmap(solid(4, 4, {255, 0, 0, 255}));
    hybrid.frame(bitmap_frame(first));
    ASSERT_TRUE(b.inspect().drew_on_gpu);
    std::weak_ptr<pennon_render::BitmapHandleImpl> watched = first;
    first.reset();
    // The kept list holds the last share of the bitmap; the next frame frees
    // it (on the frame worker), and the bitmap's GPU copy reaches the drawing
    // thread's queue.
    auto second = *b.register_bitmap(solid(4, 4, {0, 0, 255, 255}));
    EXPECT_FALSE(watched.expired());
    const std::size_t queued = pennon_render_software::handed_over::queued();
    hybrid.frame(bitmap_frame(second));
    ASSERT_TRUE(b.inspect().drew_on_gpu);
    // The frame waited for the worker's estimate, which ran after the free.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(pennon_render_software::handed_over::queued(), queued + 1);
    // Freed on the drawing thread at the next frame.
    hybrid.frame(bitmap_frame(second));
    EXPECT_EQ(pennon_render_software::handed_over::queued(), 0u);
}

}  // namespace

}  // namespace kept_list_test

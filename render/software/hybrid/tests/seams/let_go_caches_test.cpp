// Caches the GPU frame drew let their CPU pixels go (the GPU holds them), and
// frames leaving the GPU lose them so that the next frame draws them again (a
// frame that finds the device lost is dropped: it was made with the caches on
// the GPU); on lavapipe described as an integrated GPU.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"

namespace let_go_caches_test {

namespace {

using namespace pennon_render_software::hybrid::testing;

struct SeamsCachedFrame {
    pennon_render::BitmapHandle cache;
    pennon_render::BitmapHandle fill;
};

SeamsCachedFrame seams_make_cache(hy::HybridRenderBackend& b) {
    return {*b.create_empty_texture(16, 16), *b.register_bitmap(solid(16, 16, {255, 0, 0, 255}))};
}

std::vector<pennon_render::BitmapCacheEntry> seams_entries(const SeamsCachedFrame& f) {
    std::vector<pennon_render::BitmapCacheEntry> out;
    out.push_back({f.cache, bitmap_frame(f.fill), swf::Color{0, 0, 0, 0}, {}});
    return out;
}

void seams_submit(hy::HybridRenderBackend& b, const SeamsCachedFrame& f, bool with_cache) {
    b.submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(f.cache),
                   with_cache ? seams_entries(f) : std::vector<pennon_render::BitmapCacheEntry>{});
    b.finish_frame_in_flight();
}

// A 32 x 32 hybrid backend whose GPU side has drawn a frame with one cache.
class HybridLetGoCaches : public ::testing::Test {
protected:
    void SetUp() override {
        d = open_integrated();
        ASSERT_TRUE(d);
        hybrid.emplace(32, 32, d);
        b = hybrid->backend.get();
        f = seams_make_cache(*b);
        b->set_side_for_test(hy::Side::Gpu);
        seams_submit(*b, f, true);
    }

    std::shared_ptr<gpu::Descriptors> d;
    std::optional<Hybrid> hybrid;
    hy::HybridRenderBackend* b = nullptr;
    SeamsCachedFrame f;
};

TEST_F(HybridLetGoCaches, AGpuFrameLetsItsCachesGoAndACpuFrameAfterItLosesThem) {
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    EXPECT_EQ(b->let_go_caches().size(), 1u);
    EXPECT_EQ(b->let_go_caches().held(), (std::pair<std::uint64_t, std::uint64_t>{256, 1024}));
    EXPECT_FALSE(f.cache->is_lost());
    // The next GPU frame draws the cache from its texture: still one entry.
    seams_submit(*b, f, false);
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    EXPECT_EQ(b->let_go_caches().size(), 1u);
    (void)b->take_dropped_frame();

    // Frames put on the CPU without the router's leave: the frame would draw the
    // cache as nothing, so it is lost and the frame dropped.
    b->set_side_for_test(hy::Side::Cpu);
    hybrid->cpu_picture.clear();
    seams_submit(*b, f, false);
    b->show_drawn();
    EXPECT_TRUE(f.cache->is_lost());
    EXPECT_TRUE(b->let_go_caches().empty());
    EXPECT_TRUE(b->take_dropped_frame());
    EXPECT_TRUE(hybrid->cpu_picture.empty());
    // Drawn again, the cache comes back on the CPU.
    seams_submit(*b, f, true);
    b->show_drawn();
    ASSERT_FALSE(hybrid->cpu_picture.empty());
    EXPECT_EQ(hybrid->cpu_picture[0], 255);
    EXPECT_EQ(hybrid->cpu_picture[1], 0);
}

TEST_F(HybridLetGoCaches, LettingTheSideGoWithFramesOnItLosesTheCaches) {
    ASSERT_EQ(b->let_go_caches().size(), 1u);
    (void)b->take_dropped_frame();
    b->release_gpu_now("a test");
    EXPECT_EQ(b->inspect().side, hy::Side::Cpu);
    EXPECT_TRUE(f.cache->is_lost());
    EXPECT_TRUE(b->let_go_caches().empty());
    EXPECT_TRUE(b->take_dropped_frame());
}

TEST_F(HybridLetGoCaches, AFrameFindingTheDeviceLostIsDroppedAndTheNextDrawsItsCaches) {
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    ASSERT_EQ(b->let_go_caches().size(), 1u);
    (void)b->take_dropped_frame();

    // The picture was made while the GPU held the cache: drawn on the CPU it would lack it.
    d->device.lose_for_test("a test loss");
    hybrid->cpu_picture.clear();
    seams_submit(*b, f, false);
    b->show_drawn();
    EXPECT_EQ(b->gpu_side(), nullptr);
    EXPECT_TRUE(f.cache->is_lost());
    EXPECT_TRUE(b->take_dropped_frame());
    EXPECT_TRUE(hybrid->cpu_picture.empty());
    // The next picture draws the lost cache again: the CPU shows it whole.
    seams_submit(*b, f, true);
    b->show_drawn();
    ASSERT_EQ(hybrid->cpu_picture.size(), 32u * 32 * 4);
    for (std::size_t i = 0; i < hybrid->cpu_picture.size(); i += 4) {
        const bool in_cache = (i / 4) % 32 < 16 && (i / 4) / 32 < 16;
        EXPECT_EQ(hybrid->cpu_picture[i + 1], in_cache ? 0 : 255) << "pixel " << i / 4;
    }
    EXPECT_FALSE(b->inspect().drew_on_gpu);
    EXPECT_FALSE(b->take_dropped_frame());
}

TEST_F(HybridLetGoCaches, ACacheLostAndDrawnAgainOnTheGpuIsListedAgain) {
    b->release_gpu_now("a test");
    ASSERT_TRUE(f.cache->is_lost());
    // Drawn again on the GPU: it never got CPU pixels back, and is listed once.
    b->set_side_for_test(hy::Side::Gpu);
    seams_submit(*b, f, true);
    seams_submit(*b, f, true);
    ASSERT_TRUE(b->inspect().drew_on_gpu);
    EXPECT_FALSE(f.cache->is_lost());
    EXPECT_EQ(b->let_go_caches().size(), 1u);
    (void)b->take_dropped_frame();
    b->set_side_for_test(hy::Side::Cpu);
    seams_submit(*b, f, false);
    EXPECT_TRUE(f.cache->is_lost());
    EXPECT_TRUE(b->take_dropped_frame());
}

}  // namespace

}  // namespace let_go_caches_test

// The texture pool's policy on lavapipe: steady runs of sizes, the idle budget
// kept at requests, window-sized and steady sizes kept past it while memory
// has room, requests past the memory ceiling lent for one frame (said once),
// and the view uniforms of each size.
#include "render/gpu/texture_pool.hpp"
#include "base/tests/capture.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/cache_pages.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <gtest/gtest.h>

namespace pennon_render_gpu::texture_pool_test {
namespace {

namespace ceiling = pennon_memory::memory_ceiling;

pennon_webgpu::TextureDescriptor square(std::uint32_t side) {
    return {"pooled", {side, side, 1}, 1, 1, pennon_webgpu::TextureFormat::Rgba8Unorm, pennon_webgpu::TextureBinding};
}
TextureKey key(std::uint32_t side) {
    return {side, side, 1, pennon_webgpu::TextureBinding, pennon_webgpu::TextureFormat::Rgba8Unorm, 1};
}
constexpr std::uint64_t k32 = 32 * 32 * 4, k16 = 16 * 16 * 4;

// The process ceiling for one test, put back after.
struct Ceiling {
    Ceiling(std::uint64_t limit, std::uint64_t used) : limit_(ceiling::limit()), used_(ceiling::used()) {
        ceiling::set_limit(limit);
        ceiling::set_used(used);
    }
    ~Ceiling() {
        ceiling::set_limit(limit_);
        ceiling::set_used(used_);
    }
    std::uint64_t limit_, used_;
};

TEST(TexturePoolPolicy, ASizeIsSteadyForTheFrameAfterTwoRunning) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({8, UINT64_MAX, 0, k32});
    while (pool.frame() < 5) pool.end_frame(*d);
    pool.give(pool.take(*d, square(32)));  // frame 5
    EXPECT_FALSE(pool.steady(key(32)));
    pool.end_frame(*d);
    pool.give(pool.take(*d, square(32)));  // frame 6
    pool.give(pool.take(*d, square(32)));  // twice in one frame keeps the run
    EXPECT_TRUE(pool.steady(key(32)));
    pool.end_frame(*d);
    EXPECT_TRUE(pool.steady(key(32)));  // frame 7, not asked
    pool.end_frame(*d);
    EXPECT_FALSE(pool.steady(key(32)));  // frame 8
    TexturePool off({8, UINT64_MAX, 0, 0});
    off.give(off.take(*d, square(32)));
    off.end_frame(*d);
    off.give(off.take(*d, square(32)));
    EXPECT_FALSE(off.steady(key(32)));  // no steady budget: no tracking
}

TEST(TexturePoolPolicy, TheIdleBudgetIsKeptAtTheRequestThatNeedsRoom) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({60, 2 * k32, 0, 0});
    auto a = pool.take(*d, square(32)), b = pool.take(*d, square(32)), c = pool.take(*d, square(32));
    pool.give(std::move(a));
    pool.give(std::move(b));
    pool.give(std::move(c));
    // Past the budget, but all used in the frame that just ended: the frame's end keeps them.
    pool.end_frame(*d);
    EXPECT_EQ(pool.idle_bytes(), 3 * k32);
    const std::uint64_t released = d->memory->released.load();
    auto small = pool.take(*d, square(16));
    ASSERT_TRUE(small);
    // Two let go of: one 32 x 32 and the new 16 x 16 fit the budget.
    EXPECT_EQ(pool.idle_bytes(), k32);
    EXPECT_EQ(d->memory->released.load() - released, 2 * k32);
    EXPECT_EQ(pool.bytes(), k32 + k16);
    pool.give(std::move(small));
    // Textures idle longer than the pool's frames go at a frame's end.
    TexturePool brief({1, UINT64_MAX, 0, 0});
    brief.give(brief.take(*d, square(16)));
    brief.end_frame(*d);
    EXPECT_EQ(brief.idle_count(), 1u);
    brief.end_frame(*d);
    EXPECT_EQ(brief.idle_count(), 0u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(TexturePoolPolicy, WindowSizedAndSteadyTexturesAreKeptPastTheBudget) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    struct Case {
        const char* name;
        TexturePool::Settings settings;
        bool window;
        std::size_t kept;
    } cases[] = {
        {"window kept", {60, 0, k32, 0}, true, 1},
        {"no window keep", {60, 0, 0, 0}, true, 0},
        {"steady kept", {60, 0, 0, k32}, false, 1},
        {"steady budget too small", {60, 0, 0, k32 - 1}, false, 0},
    };
    for (const Case& c : cases) {
        TexturePool pool(c.settings);
        if (c.window) pool.set_window(32, 32);
        pool.give(pool.take(*d, square(32)));
        pool.end_frame(*d);
        pool.give(pool.take(*d, square(32)));  // asked two frames running: steady
        pool.end_frame(*d);
        auto other = pool.take(*d, square(8));  // the request that trims
        EXPECT_EQ(pool.idle_count(), c.kept) << c.name;
        pool.give(std::move(other));
    }
    // Short of room: steady sizes are let go of first, and each reason is counted.
    pennon::testing::ScopedCapture log;
    ceiling::set_level(1);
    TexturePool pool({60, 0, 0, k32});
    pool.give(pool.take(*d, square(32)));
    pool.end_frame(*d);
    pool.give(pool.take(*d, square(32)));
    pool.end_frame(*d);
    auto other = pool.take(*d, square(8));
    ceiling::set_level(0);
    EXPECT_EQ(pool.idle_count(), 0u);
    EXPECT_EQ(pool.short_counts()[1], 2u);  // the two requests that made textures trimmed
    EXPECT_EQ(log->count_containing("Steady offscreen texture sizes let go of first at a trim, short of room: the "
                                    "memory backstop near or past its ceiling"),
              1u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(TexturePoolPolicy, RequestsPastTheCeilingAreLentForTheFrameAndSaidOnce) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    d->device_type = pennon_webgpu::DeviceType::IntegratedGpu;
    admission::forget_said_for_tests();
    pennon::testing::ScopedCapture log;
    TexturePool pool({60, UINT64_MAX, 0, 0});
    pool.set_window(64, 64);
    pool.give(pool.take(*d, square(16)));
    pool.give(pool.take(*d, square(64)));
    {
        Ceiling full(1000u << 20, 1000u << 20);  // no room for anything
        auto refused = pool.take(*d, square(32));
        EXPECT_TRUE(refused);  // still lent
        EXPECT_EQ(pool.ceiling_refusals(), 1u);
        ASSERT_EQ(pool.refused().size(), 1u);
        EXPECT_EQ(pool.refused()[0], key(32));
        EXPECT_EQ(pool.idle_count(), 1u);         // the window-sized one stays
        auto window = pool.take(*d, square(64));  // never refused
        EXPECT_EQ(pool.ceiling_refusals(), 1u);
        pool.give(pool.take(*d, square(32)));
        EXPECT_EQ(pool.ceiling_refusals(), 2u);
        pool.give(std::move(refused));
        pool.give(std::move(window));
        // At the frame's end the refused size's idle textures go; the key is forgotten once none lives.
        pool.end_frame(*d);
        EXPECT_TRUE(pool.refused().empty());
        EXPECT_EQ(pool.idle_count(), 1u);
    }
    EXPECT_EQ(log->count_containing("Memory guard: a pooled texture would pass the memory ceiling if kept: kept for "
                                    "this frame only, and the pool's idle textures let go of"),
              1u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(TexturePoolPolicy, OutOfMemoryRetriesOnceThenFails) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto failed = std::make_shared<std::atomic<std::uint32_t>>(0);
    TexturePool pool({60, UINT64_MAX, 0, 0}, failed);
    pool.give(pool.take(*d, square(16)));
    d->device.fail_next_allocations(1);
    EXPECT_TRUE(pool.take(*d, square(4096)));  // 64 MiB: memory of its own; the retry gets it
    EXPECT_EQ(pool.idle_count(), 0u);          // everything idle went first
    EXPECT_EQ(failed->load(), 0u);
    d->device.fail_next_allocations(2);
    EXPECT_FALSE(pool.take(*d, square(4096)));
    EXPECT_EQ(failed->load(), 1u);
    EXPECT_TRUE(d->out_of_memory.exchange(false));
}

// A transient attachment may take no memory: it counts none, whatever its size.
TEST(TexturePoolPolicy, ACachePageTakenOutHandsItsTextureBackWhenItGoes) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({8, UINT64_MAX, 0, 0});
    pennon_webgpu::Texture texture = pool.take(*d, square(32));
    const auto* impl = texture.get();
    ASSERT_TRUE(pool.take_out(texture));
    EXPECT_EQ(pool.bytes(), 0u);
    auto page = std::make_shared<CachePage>(std::move(texture), nullptr, pool.returns());
    page.reset();
    // Idle again: the next request of its size gets the same texture, counted by the pool.
    pennon_webgpu::Texture again = pool.take(*d, square(32));
    EXPECT_EQ(again.get(), impl);
    EXPECT_EQ(pool.bytes(), k32);
    pool.give(std::move(again));
    EXPECT_EQ(pool.idle_count(), 1u);
    // A page outliving its pool has nowhere to hand its texture back to.
    auto gone = std::make_unique<TexturePool>(TexturePool::Settings{8, UINT64_MAX, 0, 0});
    pennon_webgpu::Texture kept = gone->take(*d, square(16));
    ASSERT_TRUE(gone->take_out(kept));
    auto orphan = std::make_shared<CachePage>(std::move(kept), nullptr, gone->returns());
    gone.reset();
    orphan.reset();
    EXPECT_EQ(pool.idle_count(), 1u);
}

TEST(TexturePoolPolicy, TransientAttachmentsCountNoBytes) {
    using namespace pennon_webgpu;
    TextureKey kept{256, 256, 1, TextureRenderAttachment | TextureBinding, TextureFormat::Rgba8Unorm, 4};
    TextureKey transient{256, 256, 1, TextureRenderAttachment | TextureTransientAttachment, TextureFormat::Rgba8Unorm,
                         4};
    EXPECT_EQ(kept.bytes(), 256u * 256 * 4 * 4);
    EXPECT_EQ(transient.bytes(), 0u);
}

// The view uniforms of a size: pixels to clip space with y down, one buffer per size.
TEST(TexturePoolPolicy, TheGlobalsOfASizeMapItsCentreToTheOrigin) {
    const auto m = view_matrix(800, 600);
    auto clip = [&](float x, float y) {
        // Column-major: column c holds m[4c..4c+3].
        return std::array<float, 4>{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13],
                                    m[2] * x + m[6] * y + m[14], m[3] * x + m[7] * y + m[15]};
    };
    const auto centre = clip(400, 300), corner = clip(0, 0), far = clip(800, 600);
    EXPECT_FLOAT_EQ(centre[0] / centre[3], 0.0f);
    EXPECT_FLOAT_EQ(centre[1] / centre[3], 0.0f);
    EXPECT_FLOAT_EQ(corner[0] / corner[3], -1.0f);
    EXPECT_FLOAT_EQ(corner[1] / corner[3], 1.0f);
    EXPECT_FLOAT_EQ(far[0] / far[3], 1.0f);
    EXPECT_FLOAT_EQ(far[1] / far[3], -1.0f);
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({8, UINT64_MAX, 0, 0});
    const Globals& g = pool.get_globals(*d, 800, 600);
    ASSERT_TRUE(g.buffer && g.bind_group);
    EXPECT_EQ(pennon_webgpu::buffer_size(g.buffer), 64u);
    EXPECT_EQ(&g, &pool.get_globals(*d, 800, 600));
    EXPECT_NE(g.buffer, pool.get_globals(*d, 600, 800).buffer);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::texture_pool_test

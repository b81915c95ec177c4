// The picture target's first pass, its clear when nothing is drawn, and the
// snapshot's region copies, counted.
#include "render/gpu/frame/target.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/gpu/texture_pool.hpp"

namespace pennon_render_gpu {
namespace {

pennon_webgpu::Texture picture(Descriptors& d) {
    using namespace pennon_webgpu;
    return d.device.create_texture({"picture",
                                    {64, 48, 1},
                                    1,
                                    1,
                                    TextureFormat::Rgba8Unorm,
                                    TextureRenderAttachment | TextureBinding | TextureCopySrc | TextureCopyDst});
}

TEST(CommandTarget, TheFirstPassClearsOrLoadsAndLaterOnesLoad) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({60, UINT64_MAX, 0, 0});
    const auto texture = picture(*d);
    using pennon_webgpu::LoadOp;
    struct Case {
        const char* name;
        std::optional<pennon_webgpu::Color> clear;
        bool paint_clear;
        std::uint32_t samples;
        LoadOp first;
    };
    const Case cases[] = {
        {"cleared to a colour", pennon_webgpu::Color{0, 0, 1, 1}, false, 1, LoadOp::Clear},
        {"cleared, multisampled", pennon_webgpu::Color{0, 0, 0, 0}, false, 4, LoadOp::Clear},
        {"over its present pixels", std::nullopt, false, 1, LoadOp::Load},
        {"its clear painted inside redraw rectangles", pennon_webgpu::Color{1, 1, 1, 1}, true, 1, LoadOp::Load},
    };
    for (const Case& c : cases) {
        auto encoder = d->device.create_command_encoder();
        const std::uint64_t layers = perf::LAYERS.load();
        CommandTarget target(*d, pool, texture, c.samples, c.clear, c.paint_clear);
        EXPECT_EQ(perf::LAYERS.load() - layers, 1u) << c.name;
        EXPECT_EQ(target.color_attachment(encoder).load, c.first) << c.name;
        EXPECT_EQ(target.color_attachment(encoder).load, LoadOp::Load) << c.name;
        d->queue.submit({encoder.finish()});
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(CommandTarget, AClearedPictureWithNoDrawsStillGetsItsClearPassOnce) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({60, UINT64_MAX, 0, 0});
    const auto texture = picture(*d);
    auto encoder = d->device.create_command_encoder();
    CommandTarget target(*d, pool, texture, 1, pennon_webgpu::Color{0, 1, 0, 1}, false);
    const std::uint64_t before = perf::RENDER_PASSES.load();
    target.ensure_cleared(encoder);
    target.ensure_cleared(encoder);
    EXPECT_EQ(perf::RENDER_PASSES.load() - before, 1u);
    // One over its pixels has nothing to clear.
    CommandTarget over(*d, pool, texture, 1, std::nullopt, false);
    over.ensure_cleared(encoder);
    EXPECT_EQ(perf::RENDER_PASSES.load() - before, 1u);
    d->queue.submit({encoder.finish()});
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(CommandTarget, SnapshotsCountTheAreasCopiedEvenWhereTheyOverlap) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({60, UINT64_MAX, 0, 0});
    const auto texture = picture(*d);
    auto encoder = d->device.create_command_encoder();
    CommandTarget target(*d, pool, texture, 1, pennon_webgpu::Color{0, 0, 0, 1}, false);
    target.ensure_cleared(encoder);
    EXPECT_FALSE(target.snapshot_binds());
    const std::uint64_t before = perf::SNAPSHOT_PIXELS.load();
    // 40 x 25 and 50 x 20 overlap; the part past the target's edge is not copied.
    const PixelRect regions[] = {{0, 0, 40, 25}, {10, 10, 60, 30}, {60, 40, 80, 60}};
    ASSERT_TRUE(target.snapshot_regions(encoder, regions));
    EXPECT_EQ(perf::SNAPSHOT_PIXELS.load() - before, 40u * 25 + 50 * 20 + 4 * 8);
    EXPECT_TRUE(target.snapshot_binds());
    d->queue.submit({encoder.finish()});
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Multisampling is implicit (the frame buffer a transient attachment, resolved
// and not stored) only for a cleared picture of plain draws in one pass.
TEST(CommandTarget, OnlyAClearedPictureOfPlainDrawsIsImplicitlyMultisampled) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({60, UINT64_MAX, 0, 0});
    const auto texture = picture(*d);
    struct Case {
        const char* name;
        std::optional<pennon_webgpu::Color> clear;
        std::uint32_t samples;
        bool plain;
        bool implicit;
    };
    const Case cases[] = {
        {"cleared, plain draws", pennon_webgpu::Color{0, 0, 0, 0}, 4, true, true},
        {"cleared, with blends or a stencil", pennon_webgpu::Color{0, 0, 0, 0}, 4, false, false},
        {"over its present pixels", std::nullopt, 4, true, false},
        {"single-sampled", pennon_webgpu::Color{0, 0, 0, 0}, 1, true, false},
    };
    for (const Case& c : cases) {
        auto encoder = d->device.create_command_encoder();
        CommandTarget target(*d, pool, texture, c.samples, c.clear, false);
        target.allocate_samples(c.plain);
        target.allocate_samples(!c.plain);  // settled by the first call
        EXPECT_EQ(target.implicit(), c.implicit) << c.name;
        const auto color = target.color_attachment(encoder);
        EXPECT_EQ(color.store, !c.implicit) << c.name;
        if (c.samples > 1)
            EXPECT_EQ((texture_descriptor(color.view).usage & pennon_webgpu::TextureTransientAttachment) != 0,
                      c.implicit)
                << c.name;
        auto pass = encoder.begin_render_pass({"one", {color}, std::nullopt});
        pass.end();
        d->queue.submit({encoder.finish()});
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu

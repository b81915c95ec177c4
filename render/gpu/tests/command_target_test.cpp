// The picture target: how each start begins (its first pass, its clear when
// nothing is drawn, the copy it starts from), implicit multisampling, the
// usages of what it makes, region copies by every way against the pixels the
// picture holds, and the colour texture it hands out.
#include "render/gpu/active_frame.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/frame/target.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/gpu/texture_pool.hpp"

#include "diagonal_frag.spv.h"
#include "diagonal_vert.spv.h"

#include <cstdlib>

namespace pennon_render_gpu::command_target_test {
namespace {

namespace wgpu = pennon_webgpu;
using wgpu::LoadOp;
// With these sizes the test pattern's red (x * 4, at most 252) and green (y * 5, at most 235) fit
// in a byte. A width over 64 or a height over 52 would make them wrap, and pixels would stop being
// unique.
constexpr std::uint32_t kW = 64, kH = 48;
constexpr wgpu::Extent3d kSize{kW, kH, 1};
// The usage test compares this set exactly with what a target gives its snapshot and its unfetched
// colour texture, so a usage added here changes those expectations too.
constexpr std::uint32_t kPictureUsage =
    wgpu::TextureRenderAttachment | wgpu::TextureBinding | wgpu::TextureCopySrc | wgpu::TextureCopyDst;

// Each test that uses this pool builds its own from it, so an idle count holds no textures left by
// another test.
TexturePool::Settings target_test_pool() { return {60, UINT64_MAX, 0, 0}; }

// The pixels are left unwritten, so the tests that take this picture directly look at load
// operations, usages, pass counts or identity and do not compare what it holds.
wgpu::Texture target_test_picture(Descriptors& d, std::uint32_t usage = kPictureUsage) {
    return d.device.create_texture({"picture", kSize, 1, 1, wgpu::TextureFormat::Rgba8Unorm, usage});
}

// A texture of pixels that differ along both axes.
wgpu::Texture target_test_pattern(Descriptors& d) {
    auto texture = target_test_picture(d);
    std::vector<std::uint8_t> bytes(kW * kH * 4);
    for (std::uint32_t y = 0; y < kH; ++y)
        for (std::uint32_t x = 0; x < kW; ++x) {
            // Red names the column and green the row, so no two pixels are alike and a shifted,
            // flipped or cropped copy can't match by chance. Blue mixes both and wraps: at (63,
            // 47) it is 441 + 141 = 582, stored as 70.
            std::uint8_t* p = bytes.data() + (std::size_t{y} * kW + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF);
            p[3] = 255;
        }
    d.queue.write_texture({texture, 0, {}}, bytes, {0, kW * 4, kH}, kSize);
    return texture;
}

// The pixels of each texture, tightly packed, after `encoder`'s work.
std::vector<std::vector<std::uint8_t>> target_test_read(Descriptors& d, wgpu::CommandEncoder& encoder,
                                                        std::initializer_list<const wgpu::Texture*> textures) {
    // The copies are recorded behind whatever the encoder already holds, then the encoder is
    // finished and submitted here. A caller can't record into it afterwards and needs a new one
    // for further work. The textures must have four bytes a pixel and allow copying from them.
    std::vector<std::pair<wgpu::Buffer, BufferDimensions>> buffers;
    for (const wgpu::Texture* t : textures) {
        const auto size = wgpu::texture_descriptor(*t).size;
        const auto dims = BufferDimensions::make(size.width, size.height, 4);
        auto buffer = d.device.create_buffer({"readback", std::uint64_t{dims.padded_bytes_per_row} * size.height,
                                              wgpu::BufferMapRead | wgpu::BufferCopyDst});
        encoder.copy_texture_to_buffer({*t, 0, {}}, {buffer, {0, dims.padded_bytes_per_row, std::nullopt}},
                                       {size.width, size.height, 1});
        buffers.emplace_back(std::move(buffer), dims);
    }
    // One submission covers all the copies, so the same index serves for waiting on every buffer.
    const auto index = d.queue.submit({encoder.finish()});
    std::vector<std::vector<std::uint8_t>> out;
    for (auto& [buffer, dims] : buffers) {
        auto bytes = utils::capture_image(d, buffer, index);
        std::vector<std::uint8_t> rows;
        // Rows in the buffer may be padded, so only the pixel part of each is kept: a region 32
        // pixels wide gives 128 bytes a row, whatever the padded length. A readback that fails
        // leaves this vector empty.
        if (bytes)
            for (std::uint32_t y = 0; y < dims.height; ++y)
                rows.insert(rows.end(), bytes->begin() + std::size_t{y} * dims.padded_bytes_per_row,
                            bytes->begin() + std::size_t{y} * dims.padded_bytes_per_row + dims.unpadded_bytes_per_row);
        // A failed readback still takes its place, which keeps the results in the order of the
        // textures. Callers see it as a wrong size or as a mismatch against the expected pixels.
        out.push_back(std::move(rows));
    }
    return out;
}

// The region (x0, y0, w, h) of a kW-wide picture's pixels.
std::vector<std::uint8_t> target_test_region(const std::vector<std::uint8_t>& whole, const PixelRect& r) {
    // The max edges are exclusive and the input must be tightly packed. For {16, 8, 48, 40} the
    // first row runs from byte (8 * 64 + 16) * 4 = 2112 up to 2240, which is 32 pixels.
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = r.y_min; y < r.y_max; ++y)
        out.insert(out.end(), whole.begin() + (std::size_t{y} * kW + r.x_min) * 4,
                   whole.begin() + (std::size_t{y} * kW + r.x_max) * 4);
    return out;
}

// The largest difference between two bytes at the same place. Differing sizes give 256, more than
// any two bytes can differ by, so a missing readback can't pass as equal. Two empty inputs give 0,
// which is why callers check sizes first.
int target_test_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    return worst;
}

// Draws a triangle whose long edge crosses pixels (partly covered ones hold differing samples).
void target_test_edge(Descriptors& d, wgpu::CommandEncoder& encoder, CommandTarget& target) {
    wgpu::RenderPipelineDescriptor pd;
    pd.layout = d.device.create_pipeline_layout({});
    pd.vertex = d.device.create_shader_module(diagonal_vert);
    pd.fragment = d.device.create_shader_module(diagonal_frag);
    // A pipeline's sample count must equal that of the attachments it draws to, so it is taken
    // from the target and the same helper serves 1 and 4 samples.
    pd.sample_count = target.sample_count();
    auto pipeline = d.device.create_render_pipeline(pd);
    // Asking for the attachments uses up the target's pending clear, so this pass lays down the
    // start colour as well as the triangle. Callers settle the samples with allocate_samples
    // before they come here.
    auto pass = encoder.begin_render_pass({"edge", {target.attachments()}, std::nullopt});
    pass.set_pipeline(pipeline);
    pass.draw(3);
    pass.end();
}

TargetStart target_test_clear(wgpu::Color color) { return TargetStart{TargetStart::Clear{color}}; }

TEST(CommandTarget, EachStartsFirstPassClearsOrLoadsAndLaterOnesLoad) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool(target_test_pool());
    const auto texture = target_test_picture(*d);
    struct Case {
        const char* name;
        TargetStart start;
        LoadOp first;
        bool opaque;
    };
    // A clear counts as opaque by its alpha: 1 is opaque, 0.5 is not. An Existing start carries
    // its own flag, and a CopyOf is never taken as opaque. Only the two starts with a clear colour
    // begin with a Clear load; the others would lose their pixels by it.
    const Case cases[] = {
        {"Clear, opaque", target_test_clear({0, 0, 1, 1}), LoadOp::Clear, true},
        {"Clear, translucent", target_test_clear({0, 0, 1, 0.5}), LoadOp::Clear, false},
        {"ExistingCleared", TargetStart{TargetStart::ExistingCleared{texture, {1, 0, 0, 1}}}, LoadOp::Clear, true},
        {"Existing, opaque", TargetStart{TargetStart::Existing{texture, true}}, LoadOp::Load, true},
        {"Existing", TargetStart{TargetStart::Existing{texture, false}}, LoadOp::Load, false},
        {"CopyOf", TargetStart{TargetStart::CopyOf{texture}}, LoadOp::Load, false},
    };
    for (const std::uint32_t samples : {1u, 4u})
        for (const Case& c : cases) {
            auto encoder = d->device.create_command_encoder();
            EXPECT_EQ(c.start.starts_opaque(), c.opaque) << c.name;
            // The perf counters run on across targets and tests, so the tests compare them before
            // and after instead of reading absolute values.
            const std::uint64_t layers = perf::LAYERS.load();
            auto target = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, samples,
                                                   c.start, encoder, true);
            EXPECT_EQ(perf::LAYERS.load() - layers, 1u) << c.name;
            // The arguments are whether there are plain draws and whether there are blends, as the
            // usage test's cases name them. Asking for blends alone keeps the multisampled target
            // from becoming implicit.
            target.allocate_samples(false, true);
            // The first call hands out the start's load operation and spends it. The next call
            // must say Load, or a second pass would wipe what the first one drew.
            const auto first = target.attachments();
            EXPECT_EQ(first.load, c.first) << c.name << " " << samples;
            EXPECT_EQ(target.attachments().load, LoadOp::Load) << c.name << " " << samples;
            // With one sample the pass draws straight into the colour texture, so there is nothing
            // to resolve.
            EXPECT_EQ(static_cast<bool>(first.resolve_target), samples > 1) << c.name;
            d->queue.submit({encoder.finish()});
        }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// A cleared start clears even with nothing drawn; a start over pixels never
// clears: a copy starts from its texture's pixels, at 1 and 4 samples.
TEST(CommandTarget, OnlyClearedStartsClearWithNothingDrawnAndACopyHoldsItsSource) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool(target_test_pool());
    const auto source = target_test_pattern(*d);
    auto encoder = d->device.create_command_encoder();
    // This read finishes and submits the encoder, so each round below makes its own.
    const auto source_pixels = target_test_read(*d, encoder, {&source})[0];
    ASSERT_EQ(source_pixels.size(), kW * kH * 4);
    for (const std::uint32_t samples : {1u, 4u}) {
        const std::string at = std::to_string(samples) + " samples";
        // Cleared with no draws: one pass, the clear's colour.
        {
            auto e = d->device.create_command_encoder();
            auto target = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, samples,
                                                   target_test_clear({0, 1, 0, 1}), e, true);
            const std::uint64_t passes = perf::RENDER_PASSES.load();
            // The first call records the clear pass and the second finds nothing pending, so the
            // count rises by one and not by two.
            target.ensure_cleared(e);
            target.ensure_cleared(e);
            EXPECT_EQ(perf::RENDER_PASSES.load() - passes, 1u) << at;
            const auto colour = std::move(target).take_color_texture();
            const auto pixels = target_test_read(*d, e, {&colour.texture()})[0];
            ASSERT_EQ(pixels.size(), kW * kH * 4) << at;
            EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 4),
                      (std::vector<std::uint8_t>{0, 255, 0, 255}))
                << at;
        }
        // A copy and a start over pixels: no pass of their own.
        for (const bool copy : {true, false}) {
            auto e = d->device.create_command_encoder();
            TargetStart start{TargetStart::CopyOf{source}};
            // An Existing start draws into the source itself, while a CopyOf gets a texture of its
            // own. The source is shared by all rounds, so a start that changed it would also spoil
            // the comparisons after it.
            if (!copy) start = TargetStart{TargetStart::Existing{source, true}};
            auto target = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, samples,
                                                   std::move(start), e, true);
            // The count starts after the target is made, so it covers ensure_cleared alone.
            const std::uint64_t passes = perf::RENDER_PASSES.load();
            target.ensure_cleared(e);
            EXPECT_EQ(perf::RENDER_PASSES.load() - passes, 0u) << at;
            EXPECT_FALSE(target.implicit()) << at;
            // A pass that draws nothing keeps the pixels (multisampled: it resolves the samples
            // the copy pipeline drew).
            {
                auto pass = e.begin_render_pass({"nothing", {target.attachments()}, std::nullopt});
                pass.end();
            }
            const auto colour = std::move(target).take_color_texture();
            // The very same texture comes back for Existing and a different one for CopyOf, which
            // proves that the copy did not just hand out its source.
            EXPECT_EQ(colour.texture() == source, !copy) << at;
            EXPECT_EQ(target_test_read(*d, e, {&colour.texture()})[0], source_pixels)
                << at << (copy ? " copy" : " existing");
        }
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(CommandTarget, ImplicitMultisamplingAndTheUsagesOfWhatTheTargetMakes) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // Several expected usages below include the input attachment, which depends on framebuffer
    // fetch. Stopping here gives one clear failure instead of many usage mismatches.
    ASSERT_TRUE(fetch_usage(*d)) << "the software driver offers framebuffer fetch";
    TexturePool pool(target_test_pool());
    const auto texture = target_test_picture(*d);
    constexpr std::uint32_t RA = wgpu::TextureRenderAttachment, TR = wgpu::TextureTransientAttachment,
                            TB = wgpu::TextureBinding, CS = wgpu::TextureCopySrc, IN = wgpu::TextureInputAttachment;
    struct Case {
        const char* name;
        bool existing;
        bool plain, blends;
        bool transient, region_resolves;
        bool may_fetch;
        bool implicit;
        std::uint32_t frame_buffer, stencil;
    };
    // Samples are implicit when there are plain draws and no earlier pixels to keep. Implicit
    // samples are transient where the device set offers that. Otherwise the frame buffer must be
    // readable later: by binding, or as a copy source where the hardware resolves regions. The
    // input attachment is added where fetching is allowed. The stencil is transient exactly where
    // the frame buffer is.
    const Case cases[] = {
        {"plain draws", false, true, false, true, false, true, true, RA | TR | IN, RA | TR},
        {"plain draws with a stencil", false, true, true, true, false, false, true, RA | TR, RA | TR},
        {"blends", false, false, true, true, false, true, false, RA | TB | IN, RA},
        {"without transient attachments", false, true, false, false, false, false, true, RA | TB, RA},
        {"region resolves by the hardware", false, false, true, true, true, false, false, RA | CS, RA},
        {"over a texture's pixels", true, true, false, true, false, false, false, RA | TB, RA},
    };
    for (const Case& c : cases) {
        // The capabilities are overridden on the shared device set before the target is made,
        // since they steer what it creates. They are put back after the loop because the rest of
        // the test relies on them.
        d->transient_attachments = c.transient;
        d->region_resolves = c.region_resolves;
        auto encoder = d->device.create_command_encoder();
        TargetStart start = target_test_clear({0, 0, 0, 0});
        if (c.existing) start = TargetStart{TargetStart::Existing{texture, false}};
        auto target = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, 4,
                                               std::move(start), encoder, c.may_fetch);
        target.allocate_samples(c.plain, c.blends);
        // The arguments are reversed on purpose: if the second call had any effect, the implicit
        // flag and the usages checked below would come out wrong.
        target.allocate_samples(!c.plain, !c.blends);  // settled by the first call
        EXPECT_EQ(target.implicit(), c.implicit) << c.name;
        auto color = target.attachments();
        // Implicit samples are not stored, as only their resolved colour outlives the pass.
        // Explicit ones must be stored for later passes and copies to read.
        EXPECT_EQ(color.store, !c.implicit) << c.name;
        EXPECT_EQ(wgpu::texture_descriptor(color.view).usage, c.frame_buffer) << c.name;
        // The stencil keeps its own pending clear, apart from the colour's: the first request
        // clears and the one at the end of the checks loads. The pass below uses the first.
        auto stencil = target.stencil_attachment();
        ASSERT_TRUE(stencil) << c.name;
        EXPECT_EQ(stencil->stencil_load, LoadOp::Clear) << c.name;
        EXPECT_EQ(stencil->store, !c.implicit) << c.name;
        EXPECT_EQ(wgpu::texture_descriptor(stencil->view).usage, c.stencil) << c.name;
        EXPECT_EQ(target.stencil_attachment()->stencil_load, LoadOp::Load) << c.name;
        wgpu::RenderPassDescriptor desc{"one", {color}, std::nullopt};
        desc.depth_stencil = *stencil;
        auto pass = encoder.begin_render_pass(desc);
        pass.end();
        d->queue.submit({encoder.finish()});
    }
    d->transient_attachments = true;
    d->region_resolves = false;

    // The single-sampled colour texture, the blend buffer and the snapshot.
    auto encoder = d->device.create_command_encoder();
    auto single = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, 1,
                                           target_test_clear({0, 0, 0, 0}), encoder, true);
    // With one sample there is no separate frame buffer, so the colour texture itself gains the
    // input attachment when fetching is allowed. The unread target below is made without it and
    // keeps the plain picture usages.
    EXPECT_EQ(wgpu::texture_descriptor(single.color_texture()).usage, kPictureUsage | IN);
    EXPECT_TRUE(single.fetches());
    EXPECT_EQ(wgpu::texture_descriptor(single.update_blend_buffer().texture()).usage, CS | wgpu::TextureCopyDst | TB);
    // Equal addresses show that the blend buffer is made once and then reused; the snapshot is
    // held to the same rule below.
    EXPECT_EQ(&single.update_blend_buffer(), &single.update_blend_buffer());
    // The snapshot is made on first request, and this flag turns true only once it has been.
    EXPECT_FALSE(single.snapshot_binds());
    const auto* snapshot = single.snapshot_backdrop();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(single.snapshot_backdrop(), snapshot);
    EXPECT_EQ(wgpu::texture_descriptor(snapshot->texture.texture()).usage, kPictureUsage);
    EXPECT_TRUE(single.snapshot_binds());
    auto unread = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, 1,
                                           target_test_clear({0, 0, 0, 0}), encoder, false);
    EXPECT_EQ(wgpu::texture_descriptor(unread.color_texture()).usage, kPictureUsage);
    EXPECT_FALSE(unread.fetches());
    // Neither target has been drawn to, so their clears are recorded here to give validation some
    // real work on these textures.
    single.ensure_cleared(encoder);
    unread.ensure_cleared(encoder);
    d->queue.submit({encoder.finish()});
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// A region copy is the region's size and pixels whichever way it is made:
// copied straight (1 sample, or from the resolve buffer as on GL) or, from a
// multisampled frame buffer, resolved by the shader pass or by the hardware.
TEST(CommandTarget, RegionCopiesHoldTheRegionsPixelsByEveryWay) {
    // The region's corner travels to the resolve shader as one instance number, y * 65536 + x: 8 *
    // 65536 + 16 = 524304.
    static_assert(resolve_instance(16, 8) == 524304u);
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool(target_test_pool());
    // This is a 32 by 32 square whose corner differs in x and y, so swapped or dropped offsets
    // change the pixels.
    const PixelRect region{16, 8, 48, 40};
    struct Case {
        const char* name;
        std::uint32_t samples;
        bool region_resolves;
        bool gl;
        std::uint64_t passes, resolves;  // made by the copy
        std::uint32_t usage;
    };
    constexpr std::uint32_t copy_usage = wgpu::TextureCopySrc | wgpu::TextureCopyDst | wgpu::TextureBinding;
    // A straight copy adds no pass and no resolve. The shader way costs one of each, and the
    // hardware way a resolve without a counted render pass. Both resolving ways write the copy as
    // an attachment, hence the extra usage.
    const Case cases[] = {
        {"1 sample", 1, false, false, 0, 0, copy_usage},
        {"4 samples, from the resolve buffer", 4, false, true, 0, 0, copy_usage},
        {"4 samples, by the shader pass", 4, false, false, 1, 1, copy_usage | wgpu::TextureRenderAttachment},
        {"4 samples, by the hardware", 4, true, false, 0, 1, copy_usage | wgpu::TextureRenderAttachment},
    };
    std::vector<std::uint8_t> multisampled;
    const auto backend = d->backend;
    for (const Case& c : cases) {
        d->region_resolves = c.region_resolves;
        // Only the recorded backend value changes, not the device, so that the target picks its GL
        // path. It is restored right after the copy, ahead of the assertions that could leave the
        // test early.
        if (c.gl) d->backend = wgpu::Api::Gl;
        auto encoder = d->device.create_command_encoder();
        auto target = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, c.samples,
                                               target_test_clear({0, 0, 0.25, 1}), encoder, false);
        // The copy reads samples after the drawing pass has ended, so they must be explicit and
        // stored.
        target.allocate_samples(false, true);
        target_test_edge(*d, encoder, target);
        // Taken after the edge is drawn, so that its pass and resolve are not charged to the copy.
        const std::uint64_t passes = perf::RENDER_PASSES.load(), resolves = perf::RESOLVES.load();
        const TargetTexture copy = target.copy_to_blend_buffer(encoder, region);
        EXPECT_EQ(perf::RENDER_PASSES.load() - passes, c.passes) << c.name;
        EXPECT_EQ(perf::RESOLVES.load() - resolves, c.resolves) << c.name;
        d->backend = backend;
        ASSERT_TRUE(copy) << c.name;
        const auto& desc = wgpu::texture_descriptor(copy.texture());
        EXPECT_EQ(desc.size, (wgpu::Extent3d{32, 32, 1})) << c.name;
        EXPECT_EQ(desc.sample_count, 1u) << c.name;
        EXPECT_EQ(desc.usage, c.usage) << c.name;
        // The resolved picture and the copy are read in one submission, and the matching part of
        // the picture is the expected result.
        const auto pixels = target_test_read(*d, encoder, {&target.color_texture(), &copy.texture()});
        ASSERT_EQ(pixels[1].size(), 32u * 32 * 4) << c.name;
        const auto want = target_test_region(pixels[0], region);
        // The edge crosses the region, so it is not one colour.
        EXPECT_NE(std::vector<std::uint8_t>(want.begin(), want.begin() + 4),
                  std::vector<std::uint8_t>(want.end() - 4, want.end()))
            << c.name;
        EXPECT_EQ(target_test_difference(pixels[1], want), 0) << c.name;
        if (c.samples == 4) {
            // The first multisampled way, from the resolve buffer, becomes the reference. The
            // shader and the hardware must then match it byte for byte, with no rounding
            // tolerance.
            if (multisampled.empty()) multisampled = pixels[1];
            EXPECT_EQ(target_test_difference(pixels[1], multisampled), 0) << c.name << " against the first way";
        }
    }
    d->region_resolves = false;
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// The snapshot takes the regions (clamped to the target, their areas counted
// even where they overlap) at their places, resolved from the samples where
// the target is multisampled; the rest of it is left alone.
TEST(CommandTarget, SnapshotsTakeTheirRegionsAtTheirPlacesByEveryWay) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool(target_test_pool());
    // The first two overlap in a 30 by 15 block, and the third runs past the corner and is clamped
    // to {60, 40, 64, 48}.
    const PixelRect regions[] = {{0, 0, 40, 25}, {10, 10, 60, 30}, {60, 40, 80, 60}};
    for (const auto& [samples, hardware] : {std::pair{1u, false}, std::pair{4u, false}, std::pair{4u, true}}) {
        const std::string name = std::to_string(samples) + (hardware ? " samples, by the hardware" : " samples");
        d->region_resolves = hardware;
        auto encoder = d->device.create_command_encoder();
        auto target = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, samples,
                                               target_test_clear({0, 0, 0.25, 1}), encoder, false);
        target.allocate_samples(false, true);
        target_test_edge(*d, encoder, target);
        // The snapshot starts clear to see what the copies leave alone.
        const auto* snapshot = target.snapshot_backdrop();
        ASSERT_TRUE(snapshot);
        wgpu::ColorAttachment empty;
        empty.view = snapshot->texture.texture();
        encoder.begin_render_pass({"empty", {empty}, std::nullopt}).end();
        const std::uint64_t before = perf::SNAPSHOT_PIXELS.load();
        ASSERT_TRUE(target.snapshot_regions(encoder, regions)) << name;
        // The areas are 1000, 1000 and, after clamping, 32, so 2032 in all. The 450 pixels of the
        // overlap count twice.
        EXPECT_EQ(perf::SNAPSHOT_PIXELS.load() - before, 40u * 25 + 50 * 20 + 4 * 8) << name;
        const auto pixels = target_test_read(*d, encoder, {&target.color_texture(), &target.snapshot()});
        ASSERT_EQ(pixels[1].size(), kW * kH * 4) << name;
        std::uint32_t wrong = 0, kept = 0;
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = 0; x < kW; ++x) {
                bool inside = false;
                // The regions are used unclamped here, since x and y never leave the picture. An
                // overlap needs no special case because both copies bring the same pixels.
                for (const PixelRect& r : regions)
                    inside = inside || (x >= r.x_min && x < r.x_max && y >= r.y_min && y < r.y_max);
                const std::size_t at = (std::size_t{y} * kW + x) * 4;
                for (int k = 0; k < 4; ++k) {
                    // Outside the regions all four channels, alpha included, must still hold the
                    // cleared 0.
                    const int want = inside ? pixels[0][at + k] : 0;
                    if (pixels[1][at + k] != want) ++wrong;
                }
                kept += inside ? 0 : 1;
            }
        EXPECT_EQ(wrong, 0u) << name;
        // Guards the check itself: if the regions covered the whole picture, nothing would show
        // that the rest is left alone. Here 3072 - 1582 = 1490 pixels lie outside.
        EXPECT_GT(kept, 0u);
    }
    d->region_resolves = false;
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(CommandTarget, TheColourTextureIsTheResolveBufferElseTheFrameBufferAndGoesBackToThePool) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool(target_test_pool());
    const auto texture = target_test_picture(*d);
    auto encoder = d->device.create_command_encoder();
    for (const std::uint32_t samples : {1u, 4u}) {
        auto given =
            CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, samples,
                                     TargetStart{TargetStart::ExistingCleared{texture, {0, 0, 0, 0}}}, encoder, true);
        given.ensure_cleared(encoder);
        // A texture given by the caller comes back as the colour texture at both sample counts:
        // drawn to directly at 1, resolved into at 4.
        EXPECT_TRUE(std::move(given).take_color_texture().texture() == texture) << samples;
    }
    // Taken once the targets above are gone, so what they returned to the pool is already counted.
    const std::size_t idle = pool.idle_count();
    {
        auto own = CommandTarget::new_inner(*d, pool, 0, 0, kSize, wgpu::TextureFormat::Rgba8Unorm, 4,
                                            target_test_clear({0, 0, 0, 0}), encoder, true);
        own.allocate_samples(false, true);
        own.ensure_cleared(encoder);
        // Taking the texture ends the target but not the texture: while this handle lives, its
        // texture stays out of the pool. It goes back at the end of the block, which makes the
        // second idle one, even though the encoder has not been submitted yet.
        const TargetTexture colour = std::move(own).take_color_texture();
        EXPECT_EQ(wgpu::texture_descriptor(colour.texture()).sample_count, 1u);
        // The frame buffer went back with the target.
        EXPECT_EQ(pool.idle_count(), idle + 1);
    }
    EXPECT_EQ(pool.idle_count(), idle + 2);
    d->queue.submit({encoder.finish()});
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// A picture drawn from an empty list: a cleared start still gets its one
// clear pass, a start over pixels none, and a copy hands back its source's pixels.
TEST(CommandTarget, ASurfaceDrawingNothingClearsOnlyAClearedStart) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made = GpuRenderBackend<PictureTarget>::create(d, PictureTarget(kW, kH, wgpu::TextureFormat::Rgba8Unorm),
                                                        testing::fake_env({}));
    ASSERT_TRUE(made);
    auto& backend = **made;
    const auto source = target_test_pattern(*d);
    auto encoder = d->device.create_command_encoder();
    const auto source_pixels = target_test_read(*d, encoder, {&source})[0];
    for (const std::uint32_t samples : {1u, 4u}) {
        // The sample count is fixed when a surface is made, so each count needs its own.
        Surface surface(kW, kH, wgpu::TextureFormat::Rgba8Unorm, samples, pennon_render::StageQuality::High);
        struct Case {
            const char* name;
            TargetStart start;
            std::uint64_t passes;
        };
        // The Existing picture is never written, which is fine because only its pass count is
        // checked. CopyOf comes last and is the one case whose pixels are read.
        const Case cases[] = {
            {"Clear", target_test_clear({1, 0, 0, 1}), 1},
            {"Existing", TargetStart{TargetStart::Existing{target_test_picture(*d), false}}, 0},
            {"CopyOf", TargetStart{TargetStart::CopyOf{source}}, 0},
        };
        for (const Case& c : cases) {
            const bool copy = std::holds_alternative<TargetStart::CopyOf>(c.start.kind);
            // Taken before the target is made, unlike in the test without a surface, so the zero
            // for CopyOf covers the making of the copy as well.
            const std::uint64_t passes = perf::RENDER_PASSES.load();
            auto target = surface.draw_commands(*d, backend.active_frame(), backend.frame_pool(),
                                                pennon_render::CommandList{}, c.start);
            EXPECT_EQ(perf::RENDER_PASSES.load() - passes, c.passes) << c.name << " " << samples;
            if (!copy) continue;
            const TargetTexture colour = std::move(target).take_color_texture();
            // The surface recorded into the backend's active frame and not into an encoder of this
            // test. That work must be submitted before the readback's, or the texture would be
            // read before the copy reached it.
            backend.active_frame().submit_direct(*d);
            auto e = d->device.create_command_encoder();
            EXPECT_EQ(target_test_read(*d, e, {&colour.texture()})[0], source_pixels) << samples;
        }
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::command_target_test

// Regions of a multisampled texture resolved by the shader pass and by the
// layer's resolve outside passes, against the driver's resolve at the end of
// the pass that drew the samples (lavapipe, validation layer on).
#include "render/gpu/pipelines/resolve_region.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include "diagonal_frag.spv.h"
#include "diagonal_vert.spv.h"

#include <cstdlib>

namespace pennon_render_gpu::resolve_region_test {
namespace {

namespace wgpu = pennon_webgpu;
// Side of the square multisampled texture. The regions below must lie inside it, and it is also
// the row length used to index the reference pixels.
constexpr std::uint32_t kSize = 64;

// The texture's pixels, tightly packed, copied after `encoder`'s work.
std::vector<std::uint8_t> read(Descriptors& d, wgpu::CommandEncoder encoder, const wgpu::Texture& texture) {
    const auto size = wgpu::texture_descriptor(texture).size;
    const auto dims = BufferDimensions::make(size.width, size.height, 4);
    // The copy writes padded rows, so the buffer holds the padded length times the height. A 17
    // pixel wide region uses only 17 x 4 = 68 bytes of each row; the loop below drops the rest.
    auto buffer = d.device.create_buffer({"readback", std::uint64_t{dims.padded_bytes_per_row} * size.height,
                                          wgpu::BufferMapRead | wgpu::BufferCopyDst});
    encoder.copy_texture_to_buffer({texture, 0, {}}, {buffer, {0, dims.padded_bytes_per_row, std::nullopt}}, size);
    const auto index = d.queue.submit({encoder.finish()});
    auto bytes = utils::capture_image(d, buffer, index);
    // A failed capture gives an empty vector, which the callers' size assertions turn into a test
    // failure.
    if (!bytes) return {};
    std::vector<std::uint8_t> out;
    for (std::uint32_t y = 0; y < size.height; ++y)
        out.insert(out.end(), bytes->begin() + std::size_t{y} * dims.padded_bytes_per_row,
                   bytes->begin() + std::size_t{y} * dims.padded_bytes_per_row + size.width * 4);
    return out;
}

TEST(ResolveRegion, RegionsAverageTheirSamplesAsTheDriversResolveDoes) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto& device = d->device;
    // Four samples a pixel. It is drawn to once, then read by each region resolve, so it needs the
    // binding use for the shader pass as well as the attachment use.
    auto samples = device.create_texture({"samples",
                                          {kSize, kSize, 1},
                                          1,
                                          4,
                                          wgpu::TextureFormat::Rgba8Unorm,
                                          wgpu::TextureRenderAttachment | wgpu::TextureBinding});
    auto resolved = device.create_texture({"resolved",
                                           {kSize, kSize, 1},
                                           1,
                                           1,
                                           wgpu::TextureFormat::Rgba8Unorm,
                                           wgpu::TextureRenderAttachment | wgpu::TextureCopySrc});
    wgpu::RenderPipelineDescriptor pd;
    pd.layout = device.create_pipeline_layout({});
    pd.vertex = device.create_shader_module(diagonal_vert);
    pd.fragment = device.create_shader_module(diagonal_frag);
    pd.sample_count = 4;
    auto diagonal = device.create_render_pipeline(pd);
    // The driver's resolve of the edge's samples, kept beside them.
    auto encoder = device.create_command_encoder();
    wgpu::ColorAttachment color;
    color.view = samples;
    color.resolve_target = resolved;
    // Red is 0 in the background, which lets the red channel alone tell below whether a pixel is
    // partly covered.
    color.clear = {0, 0, 0.25, 1};
    auto pass = encoder.begin_render_pass({"edge", {color}});
    pass.set_pipeline(diagonal);
    pass.draw(3);
    pass.end();
    // Reading submits the encoder, so the samples are drawn before any of the region encoders
    // below is submitted.
    const auto whole = read(*d, std::move(encoder), resolved);
    ASSERT_EQ(whole.size(), kSize * kSize * 4);

    // The whole texture, an aligned 8 x 8 block, and an odd-sized region at an odd row. The last
    // ends at x = 57 and y = 32, still inside the 64 x 64 texture.
    struct Case {
        std::uint32_t x, y, w, h;
    };
    std::uint32_t partial = 0;
    // The hardware half of the loop can't run without this feature, so its absence fails the test
    // here.
    ASSERT_TRUE(device.features() & wgpu::FeatureTextureRegionResolve);
    // By the shader pass, then by the hardware outside passes.
    for (const bool hardware : {false, true})
        for (const Case c : {Case{0, 0, kSize, kSize}, Case{16, 32, 8, 8}, Case{40, 3, 17, 29}}) {
            auto region =
                device.create_texture({"region",
                                       {c.w, c.h, 1},
                                       1,
                                       1,
                                       wgpu::TextureFormat::Rgba8Unorm,
                                       wgpu::TextureRenderAttachment | wgpu::TextureCopySrc | wgpu::TextureCopyDst});
            auto e = device.create_command_encoder();
            // The layer's resolve is given the extent, while the shader pass gets only the corner
            // and the region texture. The region is therefore created at exactly the case's width
            // and height.
            if (hardware) e.resolve_texture({samples, 0, {c.x, c.y, 0}}, {region, 0, {}}, {c.w, c.h, 1});
            else resolve_region(*d, e, samples, c.x, c.y, region);
            const auto got = read(*d, std::move(e), region);
            ASSERT_EQ(got.size(), std::size_t{c.w} * c.h * 4);
            int worst = 0;
            for (std::uint32_t y = 0; y < c.h; ++y)
                for (std::uint32_t x = 0; x < c.w; ++x)
                    for (int k = 0; k < 4; ++k) {
                        // The reference is indexed from the region's corner, the result from its
                        // own origin. For the region at 40, 3, its pixel (2, 1) is pixel (3 + 1) x
                        // 64 + 40 + 2 = 298 of the reference and 1 x 17 + 2 = 19 of the result.
                        const int want = whole[((std::size_t{c.y + y}) * kSize + c.x + x) * 4 + k];
                        const int have = got[(std::size_t{y} * c.w + x) * 4 + k];
                        worst = std::max(worst, std::abs(want - have));
                        if (k == 0 && want != 0 && want != 255) ++partial;
                    }
            // One step of 255 is allowed, for averages that are rounded differently.
            EXPECT_LE(worst, 1) << "region at " << c.x << ", " << c.y << (hardware ? " by the hardware" : "");
        }
    // Guards against an empty comparison: if the regions held only fully covered and uncovered
    // pixels, a resolve that picked a single sample would pass too.
    EXPECT_GT(partial, 0u) << "the edge leaves pixels partly covered";
    // One pipeline per key, another sample count a second one.
    EXPECT_EQ(d->resolve_region_pipeline(4, wgpu::TextureFormat::Rgba8Unorm),
              d->resolve_region_pipeline(4, wgpu::TextureFormat::Rgba8Unorm));
    EXPECT_NE(d->resolve_region_pipeline(4, wgpu::TextureFormat::Rgba8Unorm),
              d->resolve_region_pipeline(1, wgpu::TextureFormat::Rgba8Unorm));
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Capturing maps the buffer itself, so it must give up when a map is already pending, without
// cancelling that map or its callback.
TEST(CaptureImage, ABufferAlreadyBeingMappedGivesNoneAndKeepsItsMap) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto buffer = d->device.create_buffer({"b", 256, wgpu::BufferMapRead | wgpu::BufferCopyDst});
    // Written by the map callback through a reference, so it must outlive the wait below.
    bool first = false;
    wgpu::buffer_map_async(buffer, wgpu::MapMode::Read, 0, 256,
                           [&](wgpu::MapResult r) { first = r == wgpu::MapResult::Success; });
    EXPECT_FALSE(utils::capture_image(*d, buffer, std::nullopt).has_value());
    // The earlier map goes on and succeeds.
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
    EXPECT_TRUE(first);
    // The buffer has to be unmapped before it can be mapped again. The second capture then
    // succeeds, which shows that the refused one left nothing behind.
    wgpu::buffer_unmap(buffer);
    auto bytes = utils::capture_image(*d, buffer, std::nullopt);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 256u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::resolve_region_test

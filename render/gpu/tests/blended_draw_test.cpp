// The fixed-function blended draws and the opaque bitmap pipeline of a
// pipeline set, made on lavapipe with the validation layer on.
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/pipelines/pipelines.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <cstring>

namespace pennon_render_gpu::blended_draw_test {
namespace {

namespace wgpu = pennon_webgpu;

// A pipeline entry is made on first request and kept in the set, so asking again must give the
// same object, not an equal copy.
TEST(BlendedDraws, EachEntryIsMadeOnceWithItsVariantNamesAndCompilesForEveryMaskState) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto p = pipelines_for(*d, 4, wgpu::TextureFormat::Rgba8Unorm);
    struct Case {
        DrawShader shader;
        TrivialBlend blend;
        const char* label;
    };
    for (const Case& c : {Case{DrawShader::Bitmap, TrivialBlend::Normal, "Bitmap (Normal)"},
                          Case{DrawShader::GradientStroke, TrivialBlend::Add, "GradientStroke (Add)"},
                          Case{DrawShader::Color, TrivialBlend::Multiply, "Color (Multiply)"},
                          Case{DrawShader::BitmapStroke, TrivialBlend::Screen, "BitmapStroke (Screen)"}}) {
        // The blend travels as a plain byte whose meaning depends on the method: an index into
        // TrivialBlend here, into ComplexBlend for the fetch and advanced ones.
        auto made = blended_draw(*d, *p, c.shader, BlendMethod::Trivial, static_cast<std::uint8_t>(c.blend));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), c.label);
        EXPECT_TRUE(made->background());
        EXPECT_EQ(made, blended_draw(*d, *p, c.shader, BlendMethod::Trivial, static_cast<std::uint8_t>(c.blend)));
    }
    // The Bitmap row is the set's bitmap recipes.
    for (std::uint8_t b = 0; b < 5; ++b)
        EXPECT_EQ(blended_draw(*d, *p, DrawShader::Bitmap, BlendMethod::Trivial, b), p->bitmap[b]);
    // Every entry's layouts fit its shaders, with and without a stencil.
    for (std::uint8_t s = 0; s < 5; ++s)
        for (std::uint8_t b = 0; b < 5; ++b)
            blended_draw(*d, *p, static_cast<DrawShader>(s), BlendMethod::Trivial, b)->compile_all(d->device);
    // Wrapped in a string so that the characters are compared, not pointers.
    EXPECT_EQ(std::string(name_of(ComplexBlend::HardLight)), "HardLight");
    // Checked last, so it covers the messages raised by the compiling above as well.
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// This device reads targets by framebuffer fetch: every draw shader has its
// fetch variants, multisampled ones reading each sample. It offers no advanced
// blend equations: their draws have no pipelines, and the layer refuses one.
TEST(BlendedDraws, FetchVariantsHereAndNoAdvancedEquations) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // Asserted, not skipped: on a driver with other features the expectations below would not
    // hold, and the test should say so at once.
    ASSERT_TRUE(d->device.features() & wgpu::FeatureFramebufferFetch);
    ASSERT_FALSE(d->device.features() & wgpu::FeatureAdvancedBlend);
    // Single and four-sample sets are both tried, because the multisampled fetch variants read the
    // target differently.
    for (std::uint32_t samples : {1u, 4u}) {
        auto p = pipelines_for(*d, samples, wgpu::TextureFormat::Rgba8Unorm);
        auto made = blended_draw(*d, *p, DrawShader::Gradient, BlendMethod::Fetch,
                                 static_cast<std::uint8_t>(ComplexBlend::Overlay));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), "Gradient (Fetch Overlay)");
        EXPECT_EQ(made, blended_draw(*d, *p, DrawShader::Gradient, BlendMethod::Fetch,
                                     static_cast<std::uint8_t>(ComplexBlend::Overlay)));
        // Each shader's layouts fit (with and without a stencil), and each blend's constant.
        for (std::uint8_t s = 0; s < 5; ++s)
            blended_draw(*d, *p, static_cast<DrawShader>(s), BlendMethod::Fetch, 1)->compile_all(d->device);
        // The shader loop and the blend loop are separate: five shaders with one blend, then nine
        // blends with one shader, instead of all 45 pairs.
        for (std::uint8_t b = 0; b < 9; ++b)
            blended_draw(*d, *p, DrawShader::Bitmap, BlendMethod::Fetch, b)->compile_plain(d->device);
        // An unsupported equation gives an empty result, not an error, so callers have to check
        // what they get.
        EXPECT_FALSE(blended_draw(*d, *p, DrawShader::Color, BlendMethod::Advanced,
                                  static_cast<std::uint8_t>(ComplexBlend::Lighten)));
    }
    EXPECT_FALSE(blend_facts(*d).advanced_usable);
    // The layer makes no pipeline of an equation the device lacks.
    wgpu::RenderPipelineDescriptor desc;
    // Layouts and shaders come from the working colour drawing state, which leaves the blend
    // equation as the thing to be refused.
    desc.layout = drawing_state(*d).color_layout;
    desc.vertex = drawing_state(*d).color_vs;
    desc.fragment = drawing_state(*d).color_fs;
    desc.buffers = {color_layout()};
    desc.blend = wgpu::BlendMode::AdvancedLighten;
    // The scope catches the expected validation error, so it can be looked at here instead of
    // being reported as uncaught.
    d->device.push_error_scope(wgpu::ErrorFilter::Validation);
    auto refused = d->device.create_render_pipeline(desc);
    auto error = d->device.pop_error_scope();
    // Two levels: the outer value says that the scope could be popped, the inner one that it
    // caught an error.
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->has_value());
    // Still zero, so the request was turned down before the driver's validation layer had anything
    // to object to.
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(MaxTransforms, RecordsPerGroupFollowTheUniformBindingSizeUpTo200) {
    struct Case {
        std::uint64_t size;
        std::uint32_t records;
    };
    for (const Case c : {Case{16384, 170}, Case{65536, 200}, Case{19200, 200}, Case{19199, 199}, Case{95, 0},
                         Case{std::uint64_t{1} << 40, 200}})
        EXPECT_EQ(max_transforms_for(c.size), c.records) << c.size;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    // The drawing state must use the same rule with the device's real limit, since buffers are
    // sized from its count.
    EXPECT_EQ(drawing_state(*d).max_transforms, max_transforms_for(d->limits.max_uniform_buffer_binding_size));
}

TEST(OpaqueBitmap, ReplacesTheColourAndLeavesTheTargetsAlpha) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto& device = d->device;
    DrawingState& s = drawing_state(*d);
    auto p = pipelines_for(*d, 1, wgpu::TextureFormat::Rgba8Unorm);
    const auto& plain = bitmap_opaque(*d, *p, false);
    // The stencil flag picks a pipeline of its own, because a pipeline has to match the
    // attachments of its pass. The one without is used below, as the pass has only a colour
    // target.
    const auto& stencilled = bitmap_opaque(*d, *p, true);
    EXPECT_NE(plain, stencilled);
    EXPECT_EQ(plain, bitmap_opaque(*d, *p, false));

    // The unit square over the whole 4 x 4 target, one premultiplied half-transparent texel.
    const float globals[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    auto globals_buffer = device.create_buffer({"globals", 64, wgpu::BufferUniform | wgpu::BufferCopyDst});
    d->queue.write_buffer(globals_buffer, 0, std::span(reinterpret_cast<const std::uint8_t*>(globals), 64));
    // Room for max_transforms records, counted in floats; only the first is filled and the rest
    // stay zero.
    std::vector<float> record(s.max_transforms * kTransformBytes / 4, 0.0f);
    // Positions 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix. The multiply colour follows
    // at 16 to 19 and the add colour at 20 to 23, 24 floats or 96 bytes in all.
    for (int i = 0; i < 4; ++i) record[i * 5] = 1;  // identity world matrix
    for (int i = 16; i < 20; ++i) record[i] = 1;    // multiply by 1, add 0
    auto transforms = device.create_buffer(
        {"transforms", s.max_transforms * kTransformBytes, wgpu::BufferUniform | wgpu::BufferCopyDst});
    d->queue.write_buffer(transforms, 0,
                          std::span(reinterpret_cast<const std::uint8_t*>(record.data()), record.size() * 4));
    auto texel = device.create_texture(
        {"texel", {1, 1, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, wgpu::TextureBinding | wgpu::TextureCopyDst});
    // Green equals alpha, so this is full green at half coverage, already premultiplied.
    const std::uint8_t half_green[4] = {0, 128, 0, 128};
    d->queue.write_texture({texel, 0, {}}, half_green, {0, 4, 1}, {1, 1, 1});
    wgpu::BindGroupEntry g0;
    g0.binding = 0;
    g0.buffer = globals_buffer;
    g0.size = 64;
    wgpu::BindGroupEntry g1;
    g1.binding = 0;
    g1.buffer = transforms;
    wgpu::BindGroupEntry g2[2];
    g2[0].binding = 0;
    g2[0].texture = texel;
    g2[1].binding = 1;
    // With a single texel, neither filtering nor wrapping can change the colour read.
    g2[1].sampler = s.samplers[sampler_index(false, false)];
    auto group0 = device.create_bind_group(s.layouts.globals, std::span(&g0, 1));
    auto group1 = device.create_bind_group(s.layouts.transforms, std::span(&g1, 1));
    auto group2 = device.create_bind_group(s.layouts.bitmap, g2);

    auto target = device.create_texture({"target",
                                         {4, 4, 1},
                                         1,
                                         1,
                                         wgpu::TextureFormat::Rgba8Unorm,
                                         wgpu::TextureRenderAttachment | wgpu::TextureCopySrc});
    auto encoder = device.create_command_encoder();
    wgpu::ColorAttachment color;
    color.view = target;
    // 0.2 is exactly 51 of 255, so the alpha can be checked without a tolerance. The blue is there
    // to show up if the draw blends instead of replacing.
    color.clear = {0, 0, 0.2, 0.2};
    auto pass = encoder.begin_render_pass({"opaque", {color}});
    pass.set_pipeline(plain);
    pass.set_bind_group(0, group0);
    pass.set_bind_group(1, group1);
    pass.set_bind_group(2, group2);
    pass.set_vertex_buffer(0, s.quad.square_pos_uv);
    pass.set_index_buffer(s.quad.square_indices);
    pass.draw_indexed(6);
    pass.end();
    // Copies from a texture to a buffer need rows at multiples of 256 bytes, so each 16-byte row
    // takes 256 and the buffer holds four of them.
    auto readback = device.create_buffer({"readback", 256 * 4, wgpu::BufferMapRead | wgpu::BufferCopyDst});
    encoder.copy_texture_to_buffer({target, 0, {}}, {readback, {0, 256, std::nullopt}}, {4, 4, 1});
    const auto index = d->queue.submit({encoder.finish()});
    auto bytes = utils::capture_image(*d, readback, index);
    ASSERT_TRUE(bytes);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t* px = bytes->data() + y * 256 + x * 4;
            EXPECT_EQ(px[0], 0) << x << "," << y;
            EXPECT_NEAR(px[1], 128, 1) << x << "," << y;  // replaced, not blended over the blue
            // Ordinary alpha blending would leave about half of the clear's blue, some 25 of 51.
            EXPECT_EQ(px[2], 0) << x << "," << y;
            // Ordinary alpha blending would raise this to about 153, 128 plus half of 51.
            EXPECT_EQ(px[3], 51) << x << "," << y;  // the clear's alpha kept
        }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(CopyPipeline, LeavesNothingOfTheTargetsEarlierPixels) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    const auto& device = d->device;
    constexpr std::uint32_t kW = 5, kH = 3;
    auto made = [&](const char* label, std::uint32_t usage) {
        return device.create_texture({label, {kW, kH, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, usage});
    };
    auto source = made("source", wgpu::TextureBinding | wgpu::TextureCopyDst);
    // Rendered to by the copy, filled beforehand through CopyDst and read back through CopySrc.
    auto target = made("target", wgpu::TextureRenderAttachment | wgpu::TextureCopyDst | wgpu::TextureCopySrc);
    // The target starts as opaque white, so a copy that blended or skipped pixels would leave
    // bright traces.
    std::vector<std::uint8_t> texels, old(256 * kH, 255);
    // Each texel differs and none is opaque: alpha runs from 5 to 145 and is above the colour, so
    // the values are valid premultiplied ones. Texel 0 is nearly transparent, where leftover white
    // would show most.
    for (std::uint32_t i = 0; i < kW * kH; ++i)
        texels.insert(texels.end(), {static_cast<std::uint8_t>(i * 10), 0, static_cast<std::uint8_t>(i * 3),
                                     static_cast<std::uint8_t>(i * 10 + 5)});
    // Queue writes accept tight rows of 20 bytes; the 256-byte alignment applies only to the copy
    // into the readback buffer.
    d->queue.write_texture({source, 0, {}}, texels, {0, kW * 4, kH}, {kW, kH, 1});
    d->queue.write_texture({target, 0, {}}, old, {0, 256, kH}, {kW, kH, 1});
    auto encoder = device.create_command_encoder();
    run_copy_pipeline(*d, encoder, source, target);
    auto readback = device.create_buffer({"readback", 256 * kH, wgpu::BufferMapRead | wgpu::BufferCopyDst});
    encoder.copy_texture_to_buffer({target, 0, {}}, {readback, {0, 256, std::nullopt}}, {kW, kH, 1});
    auto bytes = utils::capture_image(*d, readback, d->queue.submit({encoder.finish()}));
    ASSERT_TRUE(bytes);
    // Compares 20 bytes a row and skips the padding up to 256, which the copy doesn't fill. The
    // match must be exact, alpha included.
    for (std::uint32_t y = 0; y < kH; ++y)
        EXPECT_EQ(0, std::memcmp(bytes->data() + y * 256, texels.data() + y * kW * 4, kW * 4)) << "row " << y;
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::blended_draw_test

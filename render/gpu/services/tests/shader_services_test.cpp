// The GPU backend's shader operations with its services installed, on Mesa's
// software driver: Stage3D contexts, Pixel Bender jobs into bitmaps and into
// bytes, blend shaders run over the picture under a layer, and shader filters
// on bitmaps and on caches.
#include "render/filters.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/services/gpu_shader_services.hpp"
#include "render/gpu/stage3d/context.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/pixel_bender/parse.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/pbj_assembler.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace shader_services_test {

namespace {

using namespace pbj_asm;
using namespace pennon_render;
namespace pb = pennon_pixel_bender;
namespace rg = pennon_render_gpu;
using Backend = rg::GpuRenderBackend<rg::PictureTarget>;

constexpr std::uint32_t W = 32, H = 24;

// Opens a device and makes a 32 by 24 backend on it, or gives null when either step fails. `d` is
// filled for the caller as well, since tests read the instance's count of validation messages
// through it.
std::unique_ptr<Backend> make_backend(std::shared_ptr<rg::Descriptors>& d, bool services) {
    d = rg::testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, rg::PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm),
                                rg::testing::fake_env({}));
    if (!made) return nullptr;
    if (services) pennon_render_gpu_services::install_shader_services(**made);
    return std::move(*made);
}

// A parse failure is recorded with EXPECT, so the test goes on with an empty shader and may report
// further failures from it.
pb::PixelBenderShader parsed(const Kernel& k) {
    auto p = pb::parse_shader(k.bytes);
    EXPECT_TRUE(p.has_value());
    return p ? *p : pb::PixelBenderShader{};
}

// out = colour
Kernel colour_kernel() {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .param(1, Float4, freg(2), RGBA, "colour");
    k.op(0x1d, freg(0), RGBA, freg(2));
    return k;
}

// out = sample(texture `index`, outCoord), nearest; textures 0 and 1 named as blends name them.
Kernel sampling_kernel(std::uint8_t index) {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .texture(0, 4, "background")
        .texture(1, 4, "foreground");
    // Register 1 holds the output coordinate. The texel sampled there goes to register 2 first and
    // is then copied to the output.
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), index).op(0x1d, freg(0), RGBA, freg(2));
    return k;
}

// Waits for a sync handle and returns its pixels tightly packed. A null handle gives an empty
// vector, so a comparison with real pixels fails.
std::vector<std::uint8_t> read(RenderBackend& b, std::unique_ptr<SyncHandle> sync, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out;
    if (!sync) return out;
    auto done = b.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        // `row` is the stride of the rows handed over and may exceed the pixels' own bytes. For a
        // width of 5, 20 bytes are copied from each row's start and any padding is left out.
        for (std::uint32_t y = 0; y < h; ++y)
            out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
    });
    EXPECT_TRUE(done.has_value());
    return out;
}

// Scales and moves a unit square to a rectangle in pixels; translations are in twips, 20 to the
// pixel. box(4, 4, 14, 10) has tx = ty = 80 and covers x 4 to 18 and y 4 to 14.
Matrix box(double x, double y, double w, double h) {
    Matrix m;
    m.a = static_cast<float>(w);
    m.d = static_cast<float>(h);
    m.tx = swf::Twips{static_cast<std::int32_t>(x * 20)};
    m.ty = swf::Twips{static_cast<std::int32_t>(y * 20)};
    return m;
}

// Blue over the whole picture, then grey over its left 16 columns. The halves differ, so a wrong
// offset shows, and the blue has unequal red and blue channels, so a swap shows too.
CommandList backdrop() {
    CommandList l;
    l.draw_rect({40, 60, 200, 255}, box(0, 0, W, H));
    l.draw_rect({200, 200, 200, 255}, box(0, 0, W / 2, H));
    return l;
}

// A translucent red rectangle and an opaque yellow one that meet at x = 18 without overlapping.
// The red one spans x 4 to 18, so it lies across the backdrop's edge at x = 16.
CommandList layer_contents() {
    CommandList l;
    l.draw_rect({220, 40, 30, 160}, box(4, 4, 14, 10));
    l.draw_rect({250, 230, 20, 255}, box(18, 12, 10, 8));
    return l;
}

// Takes either backend, so the GPU picture and the software reference come from the same commands,
// size and quality.
std::vector<std::uint8_t> draw(RenderBackend& b, CommandList commands) {
    auto target = b.create_empty_texture(W, H);
    EXPECT_TRUE(target.has_value());
    if (!target) return {};
    return read(b, b.render_offscreen(*target, std::move(commands), StageQuality::Low, {0, 0, W, H}), W, H);
}

// Sizes that differ give 255, the most two bytes can be apart, so the callers' small tolerances
// fail as well.
int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size()) return 255;
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
    return largest;
}

// Both calls must come back as error values: the backend checks that it has services before it
// hands them any work.
TEST(GpuShaderServices, WithoutThemTheShaderOperationsAreUnimplemented) {
    std::shared_ptr<rg::Descriptors> d;
    auto gpu = make_backend(d, false);
    ASSERT_TRUE(gpu);
    auto context = gpu->create_context3d(Stage3DProfile::Baseline);
    ASSERT_FALSE(context.has_value());
    EXPECT_EQ(context.error().kind, ErrorKind::Unimplemented);
    auto compiled = gpu->compile_pixelbender_shader(parsed(colour_kernel()));
    ASSERT_FALSE(compiled.has_value());
    EXPECT_EQ(compiled.error().kind, ErrorKind::Unimplemented);
}

TEST(GpuShaderServices, MakeStage3DContextsOfTheBackendsDevice) {
    std::shared_ptr<rg::Descriptors> d;
    auto gpu = make_backend(d, true);
    ASSERT_TRUE(gpu);
    auto context = gpu->create_context3d(Stage3DProfile::Standard);
    ASSERT_TRUE(context.has_value());
    auto* gpu_context = dynamic_cast<pennon_gpu_stage3d::GpuContext3D*>(context->get());
    ASSERT_NE(gpu_context, nullptr);
    EXPECT_EQ(gpu_context->profile(), Stage3DProfile::Standard);
}

TEST(GpuShaderServices, AJobWritesABitmapTargetAndAnswersItsSyncHandle) {
    std::shared_ptr<rg::Descriptors> d;
    auto gpu = make_backend(d, true);
    ASSERT_TRUE(gpu);
    auto shader = gpu->compile_pixelbender_shader(parsed(colour_kernel()));
    ASSERT_TRUE(shader.has_value()) << shader.error().display();
    auto target = gpu->create_empty_texture(5, 3);
    ASSERT_TRUE(target.has_value());
    pb::TFloat4 colour;
    colour.v = {0.25f, 0.5f, 0.75f, 1.0f};
    // Index 0 is `colour`, although `_OutCoord` is declared before it: the coordinate isn't passed
    // as an argument.
    const std::vector<PixelBenderShaderArgument> args = {ValueInput{0, colour}};
    // Read before the run, as the job must count as a change of texture contents.
    const auto before = gpu->texture_changes();
    auto ran = gpu->run_pixelbender_shader(*shader, args, PixelBenderOutput{*target});
    ASSERT_TRUE(ran.has_value()) << ran.error().display();
    EXPECT_GT(gpu->texture_changes(), before);
    auto* sync = std::get_if<std::unique_ptr<SyncHandle>>(&*ran);
    ASSERT_TRUE(sync && *sync);
    const auto pixels = read(*gpu, std::move(*sync), 5, 3);
    ASSERT_EQ(pixels.size(), 5u * 3 * 4);
    for (std::size_t p = 0; p < 15; ++p) {
        // Channels are rounded to bytes: 0.25 * 255 = 63.75 gives 64, 0.5 * 255 = 127.5 gives 128
        // and 0.75 * 255 = 191.25 gives 191.
        EXPECT_EQ(pixels[p * 4 + 0], 64);
        EXPECT_EQ(pixels[p * 4 + 1], 128);
        EXPECT_EQ(pixels[p * 4 + 2], 191);
        EXPECT_EQ(pixels[p * 4 + 3], 255);
    }

    // A bitmap input read back through a second job: the same pixels.
    auto copy = gpu->compile_pixelbender_shader(parsed(sampling_kernel(0)));
    ASSERT_TRUE(copy.has_value());
    auto second = gpu->create_empty_texture(5, 3);
    ASSERT_TRUE(second.has_value());
    // The kernel declares two textures, so both get an image even though it samples just texture
    // 0. The output is a separate bitmap, not the one being read.
    const std::vector<PixelBenderShaderArgument> from_first = {ImageInput{0, 4, "background", *target},
                                                               ImageInput{1, 4, "foreground", *target}};
    auto copied = gpu->run_pixelbender_shader(*copy, from_first, PixelBenderOutput{*second});
    ASSERT_TRUE(copied.has_value()) << copied.error().display();
    EXPECT_EQ(read(*gpu, std::move(std::get<std::unique_ptr<SyncHandle>>(*copied)), 5, 3), pixels);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(GpuShaderServices, AJobIntoASizeAnswersItsFloats) {
    std::shared_ptr<rg::Descriptors> d;
    auto gpu = make_backend(d, true);
    ASSERT_TRUE(gpu);
    auto shader = gpu->compile_pixelbender_shader(parsed(colour_kernel()));
    ASSERT_TRUE(shader.has_value());
    pb::TFloat4 colour;
    colour.v = {1.5f, -2.0f, 0.125f, 1e6f};  // floats, not clamped to bytes
    const std::vector<PixelBenderShaderArgument> args = {ValueInput{0, colour}};
    auto ran = gpu->run_pixelbender_shader(*shader, args, PixelBenderOutput{PixelBenderOutputSize{3, 2}});
    ASSERT_TRUE(ran.has_value()) << ran.error().display();
    const auto& bytes = std::get<std::vector<std::uint8_t>>(*ran);
    ASSERT_EQ(bytes.size(), 3u * 2 * 4 * 4);
    std::vector<float> f(bytes.size() / 4);
    // The bytes are copied into real floats, as reading them through a cast pointer would break
    // the aliasing rules.
    std::memcpy(f.data(), bytes.data(), bytes.size());
    for (std::size_t p = 0; p < 6; ++p) {
        EXPECT_FLOAT_EQ(f[p * 4 + 0], 1.5f);
        EXPECT_FLOAT_EQ(f[p * 4 + 1], -2.0f);
        EXPECT_FLOAT_EQ(f[p * 4 + 2], 0.125f);
        EXPECT_FLOAT_EQ(f[p * 4 + 3], 1e6f);
    }
    // A side of 0 fails before any work.
    EXPECT_FALSE(gpu->run_pixelbender_shader(*shader, args, PixelBenderOutput{PixelBenderOutputSize{0, 2}}));
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(GpuShaderServices, BlendShadersSeeThePictureUnderTheLayerAndTheLayerInPlace) {
    std::shared_ptr<rg::Descriptors> d;
    auto gpu = make_backend(d, true);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    const swf::Rectangle<swf::Twips> whole{swf::Twips{0}, swf::Twips{W * 20}, swf::Twips{0}, swf::Twips{H * 20}};
    // The backdrop with the layer blended over it by a kernel; texture 0 receives the picture
    // under the layer and texture 1 the layer.
    auto shaded = [&](const pb::PixelBenderShaderHandle& shader) {
        CommandList l = backdrop();
        l.blend(layer_contents(), RenderBlendMode{BlendMode::Normal, shader}, whole);
        return l;
    };
    auto under = gpu->compile_pixelbender_shader(parsed(sampling_kernel(0)));
    auto over = gpu->compile_pixelbender_shader(parsed(sampling_kernel(1)));
    ASSERT_TRUE(under && over);
    // Background only: the picture as it was before the layer.
    EXPECT_LE(largest_difference(draw(*gpu, shaded(*under)), draw(*cpu, backdrop())), 1);
    // Foreground only: the layer where it lies, transparent around it; the
    // kernel's output is laid over the target, so this is the normal blend.
    CommandList normal = backdrop();
    // A null shader selects the plain normal blend on the software side. Red 220 at alpha 160 over
    // grey 200 comes to about 212.5, so each backend's rounding can fall either way, which the
    // tolerance of 2 allows for.
    normal.blend(layer_contents(), RenderBlendMode{BlendMode::Normal, nullptr}, whole);
    EXPECT_LE(largest_difference(draw(*gpu, shaded(*over)), draw(*cpu, std::move(normal))), 2);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// out = sample(the first texture, outCoord).bgra: red and blue swapped.
Kernel swapping_kernel() {
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst").param(1, Float2, freg(1), RG, "_OutCoord").texture(0, 4, "src");
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 0).op(0x1d, freg(0), RGBA, freg(2), swz(2, 1, 0, 3));
    return k;
}

std::vector<std::uint8_t> swapped(std::vector<std::uint8_t> pixels) {
    // Steps over whole RGBA pixels and swaps bytes 0 and 2, which is the kernel's work done on the
    // CPU: {40, 60, 200, 255} becomes {200, 60, 40, 255}.
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

// A shader filter runs its kernel over the filtered picture, both on a bitmap
// (from a region of it) and on a cache; without the services it changes nothing.
TEST(GpuShaderServices, ShaderFiltersRunTheirKernelOverThePicture) {
    std::shared_ptr<rg::Descriptors> d;
    auto gpu = make_backend(d, true);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    const auto expected = draw(*cpu, backdrop());
    auto shader = gpu->compile_pixelbender_shader(parsed(swapping_kernel()));
    ASSERT_TRUE(shader.has_value());
    ShaderFilter sf;
    sf.shader = *shader;
    // The image is left empty: the filter's own source picture takes that place when the kernel
    // runs.
    sf.shader_args = {ImageInput{0, 4, "src", std::nullopt}};
    const Filter filter{sf};
    EXPECT_TRUE(gpu->is_filter_supported(filter));
    EXPECT_FALSE(cpu->is_filter_supported(filter));

    // On a bitmap: the right half of the picture, placed at the destination's origin.
    auto source = gpu->create_empty_texture(W, H);
    ASSERT_TRUE(source);
    (void)read(*gpu, gpu->render_offscreen(*source, backdrop(), StageQuality::Low, {0, 0, W, H}), W, H);
    auto dest = gpu->create_empty_texture(W / 2, H);
    ASSERT_TRUE(dest);
    // Starts at x = 16 and takes 16 by 24 pixels, so the region is blue throughout and lands at x
    // = 0 of the destination.
    const auto filtered =
        read(*gpu, gpu->apply_filter(*source, {W / 2, 0}, {W / 2, H}, *dest, {0, 0}, filter), W / 2, H);
    std::vector<std::uint8_t> right;
    // Row y of the right half is bytes (y * 32 + 16) * 4 up to (y * 32 + 32) * 4, 64 bytes in each
    // row.
    for (std::uint32_t y = 0; y < H; ++y)
        right.insert(right.end(), expected.begin() + (y * W + W / 2) * 4, expected.begin() + (y * W + W) * 4);
    EXPECT_LE(largest_difference(filtered, swapped(right)), 1);

    // On a cache drawn in a frame.
    auto cache = gpu->create_empty_texture(W, H);
    ASSERT_TRUE(cache);
    std::vector<BitmapCacheEntry> caches;
    // The frame's own command list is empty, so drawing and filtering this cache is the frame's
    // only work.
    caches.push_back({*cache, backdrop(), {0, 0, 0, 0}, {std::make_shared<const Filter>(filter)}});
    gpu->submit_frame({0, 0, 0, 255}, CommandList{}, std::move(caches));
    EXPECT_LE(largest_difference(read(*gpu,
                                      gpu->make_queue_sync_handle(rg::TextureTarget{}, std::nullopt, *cache,
                                                                  PixelRegion::for_whole_size(W, H)),
                                      W, H),
                                 swapped(expected)),
              1);

    // Without the services the kernel doesn't run: the picture is copied through.
    std::shared_ptr<rg::Descriptors> bare_d;
    // The filter still names a kernel from the other backend's device; this backend has to copy
    // its source without using it, so the pixels are compared unswapped.
    auto bare = make_backend(bare_d, false);
    ASSERT_TRUE(bare);
    auto bare_source = bare->create_empty_texture(W, H);
    auto bare_dest = bare->create_empty_texture(W, H);
    ASSERT_TRUE(bare_source && bare_dest);
    (void)read(*bare, bare->render_offscreen(*bare_source, backdrop(), StageQuality::Low, {0, 0, W, H}), W, H);
    EXPECT_LE(
        largest_difference(
            read(*bare, bare->apply_filter(*bare_source, {0, 0}, {W, H}, *bare_dest, {0, 0}, filter), W, H), expected),
        1);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace

}  // namespace shader_services_test

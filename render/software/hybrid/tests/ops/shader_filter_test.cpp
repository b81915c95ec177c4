// Pixel Bender filters on the hybrid's GPU side (lavapipe described as an
// integrated GPU): a kernel the GPU side compiled swaps red and blue over a
// cache drawn in a GPU frame and over BitmapData.applyFilter's bitmaps, which
// the CPU side alone leaves as they are.
#include <gtest/gtest.h>

#include "render/filters.hpp"
#include "render/pixel_bender/parse.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "swfbuild/pbj_assembler.hpp"

namespace shader_filter_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
using namespace pennon_render;
namespace pb = pennon_pixel_bender;

// Draws one two-colour picture on the CPU, then puts it through the same compiled kernel twice:
// once by apply_filter on half of it, once as the filter of a cache shown in a GPU frame. What
// comes back is compared with the CPU picture after its red and blue bytes were swapped in plain
// C++. The picture and the cache are built from the same command list, so one readback serves as
// the expected result for both.
constexpr std::uint32_t kW = 32, kH = 24;

// out = sample(src, outCoord).bgra
pb::PixelBenderShader swapping_shader() {
    using namespace pbj_asm;
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst").param(1, Float2, freg(1), RG, "_OutCoord").texture(0, 4, "src");
    // The sample lands in a second register first, and the swizzle 2, 1, 0, 3 then fills the
    // output from it: {40, 60, 200, 255} leaves as {200, 60, 40, 255}.
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 0).op(0x1d, freg(0), RGBA, freg(2), swz(2, 1, 0, 3));
    auto parsed = pb::parse_shader(k.bytes);
    EXPECT_TRUE(parsed.has_value());
    return parsed ? *parsed : pb::PixelBenderShader{};
}

// Only the position is turned into twips, 20 to a pixel, with fractions of a twip cut off; the
// size goes in as the plain scale, so 16 pixels wide is a = 16.
Matrix box_of(double x, double y, double w, double h) {
    Matrix m;
    m.a = static_cast<float>(w);
    m.d = static_cast<float>(h);
    m.tx = swf::Twips{static_cast<std::int32_t>(x * 20)};
    m.ty = swf::Twips{static_cast<std::int32_t>(y * 20)};
    return m;
}

// The second rectangle covers the left half of the first. Red and blue differ in both halves, so a
// swap that didn't happen shows, and the halves differ, so a filter that read from the wrong half
// shows too.
CommandList two_halves() {
    CommandList l;
    l.draw_rect({40, 60, 200, 255}, box_of(0, 0, kW, kH));
    l.draw_rect({200, 120, 30, 255}, box_of(0, 0, kW / 2, kH));
    return l;
}

// Rows can be further apart than w * 4 bytes, so each is copied by its own stride and any padding
// is dropped. No sync handle gives an empty result, which the callers' size checks then catch.
std::vector<std::uint8_t> read_sync(RenderBackend& b, std::unique_ptr<SyncHandle> sync, std::uint32_t w,
                                    std::uint32_t h) {
    std::vector<std::uint8_t> out;
    if (!sync) return out;
    auto done = b.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        for (std::uint32_t y = 0; y < h; ++y)
            out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + w * 4);
    });
    EXPECT_TRUE(done.has_value());
    return out;
}

std::vector<std::uint8_t> red_blue_swapped(std::vector<std::uint8_t> pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
    return pixels;
}

// Different sizes count as 255, the largest gap two bytes can have, so a short or empty readback
// also fails the caller's limit.
int most_apart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size()) return 255;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
    return most;
}

TEST(HybridShaderFilter, TheGpuSidesKernelRunsOverACacheAndOverBitmaps) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    Hybrid hybrid(kW, kH, d);
    auto& b = *hybrid.backend;

    // The picture itself, on the CPU.
    auto plain = b.create_empty_texture(kW, kH);
    ASSERT_TRUE(plain);
    const auto picture =
        read_sync(b, b.render_offscreen(*plain, two_halves(), StageQuality::Low, {0, 0, kW, kH}), kW, kH);
    ASSERT_EQ(picture.size(), std::size_t{kW} * kH * 4);

    auto shader = b.compile_pixelbender_shader(swapping_shader());
    ASSERT_TRUE(shader.has_value()) << shader.error().display();
    ShaderFilter sf;
    sf.shader = *shader;
    // Index, channel count and name repeat what the kernel declared for its texture.
    sf.shader_args = {ImageInput{0, 4, "src", std::nullopt}};
    const Filter filter{sf};
    EXPECT_TRUE(b.is_filter_supported(filter));

    // BitmapData.applyFilter: the right half, placed at the destination's origin.
    auto dest = b.create_empty_texture(kW / 2, kH);
    ASSERT_TRUE(dest);
    const auto filtered =
        read_sync(b, b.apply_filter(*plain, {kW / 2, 0}, {kW / 2, kH}, *dest, {0, 0}, filter), kW / 2, kH);
    // Row y of the right half starts at pixel y * 32 + 16: for y = 1 that is bytes 192 to 256 of
    // the picture.
    std::vector<std::uint8_t> right;
    for (std::uint32_t y = 0; y < kH; ++y)
        right.insert(right.end(), picture.begin() + (y * kW + kW / 2) * 4, picture.begin() + (y * kW + kW) * 4);
    EXPECT_LE(most_apart(filtered, red_blue_swapped(right)), 1);

    // A cache with the filter, drawn in a GPU frame.
    auto cache = b.create_empty_texture(kW, kH);
    ASSERT_TRUE(cache);
    std::vector<BitmapCacheEntry> caches;
    caches.push_back({*cache, two_halves(), {0, 0, 0, 0}, {std::make_shared<const Filter>(filter)}});
    // Set only now, after the CPU picture was read back, so the frame below is drawn on the GPU
    // side whatever the router would choose.
    b.set_side_for_test(hy::Side::Gpu);
    b.submit_frame(swf::Color{255, 255, 255, 255}, bitmap_frame(*cache), std::move(caches));
    // The frame has to be finished before its target is read.
    b.finish_frame_in_flight();
    ASSERT_TRUE(b.inspect().drew_on_gpu);
    const auto shown = read_texture(*b.presenter()->descriptors(), b.presenter()->target().current());
    EXPECT_LE(most_apart(shown, red_blue_swapped(picture)), 2);
}

}  // namespace

}  // namespace shader_filter_test

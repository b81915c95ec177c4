// BitmapData.draw and applyFilter on the CPU backend, read back through sync
// handles: draws over the bitmap's own pixels (in bands when large), failures
// that leave the bitmap alone, filter borders and placement, and read-back
// bounds.
#include <gtest/gtest.h>

#include "env_var.hpp"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memory/alloc_admission.hpp"
#include "memory/refusal_window.hpp"
#include "render/filters.hpp"
#include "render/software/backend/raster_engine.hpp"
#include "render/software/backend/soft_sync_internal.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/tests/sdraw_support.hpp"

namespace pennon_render_software::backend_offscreen_test {
namespace {

namespace pr = pennon_render;
using namespace sdraw_test;

std::vector<std::uint8_t> opaque_picture(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> px;
    for (const auto& p : checker(w, h)) px.insert(px.end(), p.begin(), p.end());
    return px;
}

// Dereferences the result at once, so registering has to succeed; px must hold w * h * 4 bytes.
pr::BitmapHandle picture(pr::RenderBackend& backend, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> px) {
    return *backend.register_bitmap(pr::Bitmap::make(w, h, pr::BitmapFormat::Rgba, std::move(px)));
}

// Reads a sync handle back: the bytes and the row stride.
std::pair<std::vector<std::uint8_t>, std::uint32_t> read(SoftwareRenderBackend& backend,
                                                         std::unique_ptr<pr::SyncHandle> sync, int* calls = nullptr) {
    std::pair<std::vector<std::uint8_t>, std::uint32_t> out;
    const auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t stride) {
            // The rows are copied out, so the result does not depend on the span staying valid
            // after the callback.
            out = {std::vector<std::uint8_t>(rows.begin(), rows.end()), stride};
            // Lets a caller tell a callback that got no rows from one that never ran.
            if (calls) ++*calls;
        });
    EXPECT_TRUE(done.has_value());
    return out;
}

// Both draws are translucent (alpha 200 and 160), so the bitmap's old pixels show through and a
// draw that lost them would give other colours.
pr::CommandList shapes(std::uint32_t w, std::uint32_t h) {
    pr::CommandList list;
    list.render_shape(shape({{blob(0, 0, w * 0.3), color_source(230, 120, 20, 200)}}),
                      transform(translate(w * 0.4, h * 0.5)));
    list.draw_rect(swf::Color{20, 200, 90, 160}, matrix(static_cast<float>(w) * 0.5f, 0, 0, 9, w * 0.3, h * 0.2));
    return list;
}

using pennon_render_software::testing::EnvVar;

class Offscreen : public ::testing::Test {
protected:
    // Allocation admission and refusal state live outside the fixture, so they are reset here to
    // keep one test's refusals from reaching the next.
    void TearDown() override {
        pennon_memory::alloc_admission::testing::reset();
        pennon_memory::refusal::testing::reset();
    }
};

// The draw lands over the bitmap's old pixels as if they were drawn first:
// a small draw in the rectangle it covers alone, one over most of the bitmap
// whole, large bitmaps in bands over the band threads.
TEST_F(Offscreen, DrawsOverTheOldPixelsInItsPartWholeOrInBands) {
    auto backend = SoftwareRenderBackend::with_thread(8, 8);
    // A translucent wash over the whole bitmap, or nothing.
    auto commands = [](std::uint32_t side, bool whole) {
        pr::CommandList list = shapes(side, side);
        // The matrix scales the unit rectangle to side x side, so the wash touches every pixel and
        // the covered part becomes the whole bitmap.
        if (whole) list.draw_rect(swf::Color{90, 20, 200, 70}, matrix(static_cast<float>(side), 0, 0, side, 0, 0));
        return list;
    };
    // 100 x 100 is a small bitmap. 256 x 256 makes 65536 pixels, the size at which bands_test.cpp
    // sees a drawing cut into bands.
    for (std::uint32_t side : {100u, 256u})
        for (bool whole : {false, true}) {
            SCOPED_TRACE(::testing::Message() << side << (whole ? " whole" : " part"));
            const auto target = picture(*backend, side, side, opaque_picture(side, side));
            // The draw changes target, so the reference picture needs a second bitmap that still
            // has the old pixels.
            const auto copy = picture(*backend, side, side, opaque_picture(side, side));
            SoftBitmap& b = soft_bitmap(target);
            // Both counters are read before the draw: afterwards the version must have risen, and
            // writes must be up by exactly one, also when the drawing was cut into bands.
            const auto version = b.version.load();
            const auto writes = b.writes.load();

            auto sync = backend->render_offscreen(target, commands(side, whole), pr::StageQuality::High,
                                                  pr::PixelRegion::for_whole_size(side, side));
            ASSERT_TRUE(sync);
            EXPECT_GT(b.version.load(), version);
            EXPECT_EQ(b.writes.load(), writes + 1);
            const auto [bytes, stride] = read(*backend, std::move(sync));
            EXPECT_EQ(stride, side * 4);

            // The same picture drawn as a frame: the old pixels first, then the commands.
            auto frame = std::make_shared<engine::Framebuffer>();
            engine::RasterSetup setup;
            setup.frame = frame;
            auto raster = engine::make_engine_raster(setup);
            pr::CommandList list;
            // The untouched copy has to be the first command, since the translucent draws appended
            // after it blend over what is already there.
            list.render_bitmap(copy, pr::Transform{}, false, pr::PixelSnapping::Never,
                               pr::PixelRegion::for_whole_size(side, side));
            pr::CommandList drawn = commands(side, whole);
            for (auto& c : drawn.commands()) list.commands().push_back(std::move(c));
            engine::Job job;
            // Drawn as one whole plan, so the reference has no band seams of its own that could
            // hide a fault at the seams of the banded draw.
            job.plan = engine::Plan{engine::Plan::Whole{std::move(list)}};
            job.width = job.height = side;
            ASSERT_FALSE(raster->execute(std::move(job), {}).refused);
            const auto* want = reinterpret_cast<const std::uint8_t*>(frame->pixels.data());
            ASSERT_EQ(bytes.size(), frame->pixels.size() * 4);
            // The two routes may round a blend differently, so the largest difference over all
            // bytes may be 1, but no more.
            int most = 0;
            for (std::size_t i = 0; i < bytes.size(); ++i)
                most = std::max(most, std::abs(int{bytes[i]} - int{want[i]}));
            EXPECT_LE(most, 1);
        }
}

TEST_F(Offscreen, AFailedDrawLeavesTheBitmapAsItWas) {
    auto backend = SoftwareRenderBackend::with_thread(8, 8);
    const auto target = *backend->create_texture_for_draw(70000, 1);
    SoftBitmap& b = soft_bitmap(target);
    const auto version = b.version.load();
    // A failed draw gives no sync handle. The version must stay put, so nothing takes the bitmap
    // for changed, and writes is still 0 because making the texture did not count as one.
    EXPECT_FALSE(backend->render_offscreen(target, shapes(100, 1), pr::StageQuality::High, {0, 0, 70000, 1}));
    EXPECT_EQ(b.version.load(), version);
    EXPECT_EQ(b.writes.load(), 0u);
}

TEST_F(Offscreen, ThePathRasteriserReadsTheOldPixelsOfABitmapDrawnOntoItself) {
    // Set before the backend is made, as the rasteriser is chosen from it; the assertion below
    // stops the test if the strip rasteriser is still in use.
    const EnvVar path("PENNON_RASTER", "cairo");
    auto backend = SoftwareRenderBackend::with_thread(8, 8);
    ASSERT_FALSE(backend->inspect().strip_rasterizer);
    std::vector<std::uint8_t> px;
    // Columns 0 to 3 are red and 4 to 7 green, so the red channel alone tells which half a pixel
    // came from.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            px.insert(px.end(),
                      {static_cast<std::uint8_t>(x < 4 ? 255 : 0), static_cast<std::uint8_t>(x < 4 ? 0 : 255), 0, 255});
    const auto target = picture(*backend, 8, 8, px);
    pr::CommandList list;
    // Source and target are the same bitmap: its left four columns are drawn four to the right.
    // The old pixels must be read, not a target already cleared or partly drawn.
    list.render_bitmap(target, transform(translate(4, 0)), false, pr::PixelSnapping::Never,
                       pr::PixelRegion{0, 0, 4, 8});
    const auto [bytes, stride] =
        read(*backend, backend->render_offscreen(target, std::move(list), pr::StageQuality::High,
                                                 pr::PixelRegion::for_whole_size(8, 8)));
    ASSERT_EQ(bytes.size(), 256u);
    // Column 1 lies outside the draw and keeps its red. Column 6 takes the old column 2; it would
    // still be green had the draw not landed.
    for (int x : {1, 6}) {  // both halves red: the right one copied from the old left
        EXPECT_EQ(bytes[(3 * 8 + x) * 4], 255) << x;
        EXPECT_EQ(bytes[(3 * 8 + x) * 4 + 1], 0) << x;
    }
}

pr::Filter identity_matrix() {
    swf::types::ColorMatrixFilter m;
    // These are the diagonal of a matrix of four rows of five, so each channel is taken from
    // itself and the filter moves pixels without changing them.
    for (int i : {0, 6, 12, 18}) m.matrix[i] = 1.0f;
    return pr::Filter{m};
}

TEST_F(Offscreen, ApplyFilterPlacesTheResultClippedAtTheDestinationPoint) {
    auto backend = SoftwareRenderBackend::with_thread(8, 8);
    const auto source = picture(*backend, 10, 10, opaque_picture(10, 10));
    // The source is read back through a handle too, so both sides of the comparison went through
    // the same conversion.
    const auto src = read(*backend, std::make_unique<SoftSyncHandle>(sync_of(source))).first;
    // The first point leaves the whole result inside the destination; the second cuts off its top
    // and left halves.
    for (auto [dx, dy] : {std::pair{5, 7}, std::pair{-5, -5}}) {
        SCOPED_TRACE(::testing::Message() << dx << "," << dy);
        const auto dest = *backend->create_empty_texture(30, 30);
        // The destination point is unsigned, so -5 goes in as 4294967291 and has to be taken as a
        // negative offset again.
        auto sync =
            backend->apply_filter(source, {0, 0}, {10, 10}, dest,
                                  {static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy)}, identity_matrix());
        ASSERT_TRUE(sync);
        const auto [out, stride] = read(*backend, std::move(sync));
        ASSERT_EQ(stride, 120u);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                // Maps a destination pixel back to the source: at (-5, -5), destination pixel (0,
                // 0) must hold source pixel (5, 5). Pixels outside the source must keep the empty
                // texture's zeros.
                const int sx = x - dx, sy = y - dy;
                const bool inside = sx >= 0 && sx < 10 && sy >= 0 && sy < 10;
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(out[(y * 30 + x) * 4 + c], inside ? src[(sy * 10 + sx) * 4 + c] : 0) << x << "," << y;
            }
    }
    // Nothing of the result lands in the destination.
    const auto dest = *backend->create_empty_texture(4, 4);
    // Column 40 is past the 4-pixel-wide destination, and in the next call the source starts at
    // column 10, just past its last one. Either way there is nothing to place, so no handle comes
    // back.
    EXPECT_FALSE(backend->apply_filter(source, {0, 0}, {10, 10}, dest, {40, 0}, identity_matrix()));
    EXPECT_FALSE(backend->apply_filter(source, {10, 0}, {10, 10}, dest, {0, 0}, identity_matrix()));
}

TEST_F(Offscreen, ABlurFillsItsBorderFromTheSourceEdges) {
    auto backend = SoftwareRenderBackend::with_thread(8, 8);
    std::vector<std::uint8_t> px;
    for (int i = 0; i < 100; ++i) px.insert(px.end(), {200, 40, 90, 255});
    const auto source = picture(*backend, 10, 10, px);
    const auto dest = *backend->create_empty_texture(40, 40);
    swf::types::BlurFilter blur;
    // A 6-pixel blur with a single pass, the count again above the low three flag bits.
    blur.blur_x = blur.blur_y = swf::Fixed16::from_bits(6 << 16);
    blur.flags.bits = 1 << 3;
    auto sync = backend->apply_filter(source, {0, 0}, {10, 10}, dest, {10, 10}, pr::Filter{blur});
    ASSERT_TRUE(sync);
    const auto [out, stride] = read(*backend, std::move(sync));
    auto at = [&](int x, int y) {
        const std::size_t i = (std::size_t(y) * 40 + x) * 4;
        return std::array<std::uint8_t, 4>{out[i], out[i + 1], out[i + 2], out[i + 3]};
    };
    // The source lands at the destination point, its colour kept inside; beyond
    // it the blur reads the source's edges carried on, not transparency.
    EXPECT_EQ(at(15, 15), (std::array<std::uint8_t, 4>{200, 40, 90, 255}));
    // The source covers columns 10 to 19 of the destination, so this is its last column. Its blur
    // window reaches past the edge, and the colour stays exact only because the edge pixels are
    // carried on.
    EXPECT_EQ(at(19, 15), (std::array<std::uint8_t, 4>{200, 40, 90, 255}));
    // Two pixels beyond the source, in the border the blur adds: alpha stays high where averaging
    // with transparency would lower it.
    EXPECT_GT(at(21, 15)[3], 200);
    EXPECT_EQ(at(9, 15)[3], 0);  // left of the destination point: nothing placed

    // The colour matrix filter sees transparency around the source.
    const auto plain = *backend->create_empty_texture(40, 40);
    const auto [flat, s2] =
        read(*backend, backend->apply_filter(source, {0, 0}, {10, 10}, plain, {10, 10}, identity_matrix()));
    // The same column 21 that the blur filled is empty here: this filter adds no border.
    EXPECT_EQ(flat[(15 * 40 + 21) * 4 + 3], 0);
}

TEST_F(Offscreen, SyncHandlesReadTheirBoundsBack) {
    auto backend = SoftwareRenderBackend::with_thread(8, 8);
    const auto target = picture(*backend, 8, 8, opaque_picture(8, 8));
    const auto whole = read(*backend, std::make_unique<SoftSyncHandle>(sync_of(target))).first;

    // The bounds are left, top, right, bottom with the far edges left out: columns 2 to 5 and rows
    // 3 to 4, so 4 x 4 = 16 bytes a row and 32 in total.
    const auto [part, stride] = read(*backend, std::make_unique<SoftSyncHandle>(SoftSync{target, {2, 3, 6, 5}}));
    EXPECT_EQ(stride, 16u);
    ASSERT_EQ(part.size(), 32u);
    // Rows come back packed, without the bitmap's own stride of 32: part row 0 matches the whole
    // picture from byte (3 * 8 + 2) * 4 = 104.
    for (int y = 0; y < 2; ++y)
        EXPECT_TRUE(
            std::equal(part.begin() + y * 16, part.begin() + y * 16 + 16, whole.begin() + ((3 + y) * 8 + 2) * 4));

    int calls = 0;
    // Bounds wholly outside the 8 x 8 bitmap are not an error: the callback still runs once, with
    // no rows and a stride of 0.
    const auto [nothing, none] =
        read(*backend, std::make_unique<SoftSyncHandle>(SoftSync{target, {9, 9, 20, 20}}), &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(nothing.empty());
    EXPECT_EQ(none, 0u);

    // A handle of a type the backend did not make is turned down with an error, and the callback
    // must not run.
    class Foreign final : public pr::SyncHandle {};
    const auto foreign = backend->resolve_sync_handle(std::make_unique<Foreign>(), [](auto, auto) { FAIL(); });
    ASSERT_FALSE(foreign.has_value());
    EXPECT_EQ(foreign.error().kind, pr::ErrorKind::Unimplemented);

    EXPECT_TRUE(backend->compile_pixelbender_shader({}).has_value());
}

}  // namespace
}  // namespace pennon_render_software::backend_offscreen_test

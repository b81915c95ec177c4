// Shapes filled with a bitmap on the GPU side: the bitmap's twin is asked once
// per list while its version holds and filled again when the version moves,
// in the same list or the next one.
#include <gtest/gtest.h>

#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/tests/gpu_side/lavapipe_hybrid.hpp"
#include "render/software/hybrid/twins/shape_twin.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"
#include "render/software/hybrid/twins/twin.hpp"
#include "testlib/logs/log_lines.hpp"

namespace shape_bitmaps_test {

namespace {

using namespace pennon_render_software::hybrid::testing;
namespace st = swf::types;
namespace pr = pennon_render;

class OneBitmap final : public pr::BitmapSource {
public:
    explicit OneBitmap(pr::BitmapHandle handle) : handle_(std::move(handle)) {}
    std::optional<pr::BitmapExtent> bitmap_size(std::uint16_t id) override {
        if (id != 1) return std::nullopt;
        return pr::BitmapExtent{8, 8};
    }
    std::optional<pr::BitmapHandle> bitmap_handle(std::uint16_t id, pr::BitmapBackend&) override {
        if (id != 1) return std::nullopt;
        return handle_;
    }

private:
    pr::BitmapHandle handle_;
};

// A 16 x 16 px square at (x, 0) filled with bitmap 1.
pr::DistilledShape bitmap_square(const st::FillStyle& fill, std::int32_t x) {
    pr::DistilledPath p;
    p.kind = pr::DistilledPath::Kind::Fill;
    p.fill_style = &fill;
    p.winding_rule = pr::FillRule::NonZero;
    const std::int32_t l = x * 20, r = (x + 16) * 20, b = 16 * 20;
    p.commands = {pr::DrawCommand::move_to(l, 0), pr::DrawCommand::line_to(r, 0), pr::DrawCommand::line_to(r, b),
                  pr::DrawCommand::line_to(l, b), pr::DrawCommand::line_to(l, 0)};
    pr::DistilledShape s;
    s.shape_bounds = {swf::Twips{l}, swf::Twips{r}, swf::Twips{0}, swf::Twips{b}};
    s.edge_bounds = s.shape_bounds;
    s.paths.push_back(std::move(p));
    return s;
}

TEST(HybridTwins, BitmapsSeenHoldOnlyWhileTheVersionDoes) {
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(8, 8);
    std::vector<pr::BitmapHandle> bitmaps;
    for (int i = 0; i < 5; ++i) bitmaps.push_back(*cpu->register_bitmap(solid(2, 2, {255, 0, 0, 255})));
    auto& first = pennon_render_software::soft_bitmap(bitmaps[0]);

    hy::BitmapsSeen seen;
    EXPECT_FALSE(seen.current(bitmaps[0]));
    EXPECT_FALSE(seen.current(pr::BitmapHandle{}));
    seen.note(bitmaps[0], first, first.version.load());
    EXPECT_TRUE(seen.current(bitmaps[0]));
    EXPECT_FALSE(seen.current(bitmaps[1]));
    // A new version: asked again until noted at it.
    first.version.fetch_add(1);
    EXPECT_FALSE(seen.current(bitmaps[0]));
    seen.note(bitmaps[0], first, first.version.load());
    EXPECT_TRUE(seen.current(bitmaps[0]));
    // Noted at an older version than the bitmap's: not current.
    auto& second = pennon_render_software::soft_bitmap(bitmaps[1]);
    seen.note(bitmaps[1], second, second.version.load() - 1);
    EXPECT_FALSE(seen.current(bitmaps[1]));
    // Four are held; a fifth puts out the oldest.
    for (std::size_t i = 1; i < 5; ++i) {
        auto& b = pennon_render_software::soft_bitmap(bitmaps[i]);
        seen.note(bitmaps[i], b, b.version.load());
    }
    EXPECT_FALSE(seen.current(bitmaps[0]));
    for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(seen.current(bitmaps[i])) << i;
}

TEST(HybridTwins, ShapesSharingABitmapKeepItsTwinCurrent) {
    auto d = open_integrated();
    ASSERT_TRUE(d);
    pennon::testing::LogLines lines("pennon_render_software::hybrid", pennon::testing::LogLines::AllLevels);
    Hybrid hybrid(48, 16, d);
    auto bitmap = *hybrid.backend->register_bitmap(solid(8, 8, {255, 0, 0, 255}));
    auto& soft = pennon_render_software::soft_bitmap(bitmap);
    OneBitmap source(bitmap);
    st::BitmapFill b;
    b.id = 1;
    b.is_repeating = true;
    b.matrix.a = st::Fixed16::from_bits(20 << 16);
    b.matrix.d = st::Fixed16::from_bits(20 << 16);
    const st::FillStyle fill(b);
    std::vector<pr::ShapeHandle> shapes;
    for (std::int32_t x : {0, 16, 32}) shapes.push_back(hybrid.backend->register_shape(bitmap_square(fill, x), source));
    auto frame = [&] {
        CommandList l;
        for (const auto& s : shapes) l.render_shape(s, pr::Transform{});
        return hybrid.frame(std::move(l));
    };
    auto pixel = [](const std::vector<std::uint8_t>& p, std::size_t x) {
        return std::array<std::uint8_t, 4>{p[x * 4], p[x * 4 + 1], p[x * 4 + 2], p[x * 4 + 3]};
    };
    auto twin_version = [&] {
        auto twin = hy::take_twin(soft);
        const std::uint64_t v = twin ? twin->version : ~std::uint64_t{0};
        if (twin) hy::put_twin(soft, std::move(twin));
        return v;
    };

    hybrid.backend->set_side_for_test(hy::Side::Gpu);
    const auto red = frame();
    ASSERT_TRUE(hybrid.backend->inspect().drew_on_gpu);
    for (std::size_t x : {4u, 20u, 40u}) EXPECT_EQ(pixel(red, x), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << x;
    EXPECT_EQ(twin_version(), soft.version.load());

    // A new version between frames: filled again once for the three shapes.
    ASSERT_TRUE(
        hybrid.backend->update_texture(bitmap, solid(8, 8, {0, 0, 255, 255}), pr::PixelRegion::for_whole_size(8, 8)));
    const auto blue = frame();
    ASSERT_TRUE(hybrid.backend->inspect().drew_on_gpu);
    for (std::size_t x : {4u, 20u, 40u}) EXPECT_EQ(pixel(blue, x), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << x;
    EXPECT_EQ(twin_version(), soft.version.load());
    EXPECT_EQ(lines.starting("The GPU's texture of a 8x8 bitmap gets its pixels again").size(), 1u);

    // A new version in the middle of one walk over the list: the next shape
    // filled with it asks again and finds the twin behind.
    auto side = hybrid.backend->gpu_for("a test walk");
    ASSERT_TRUE(side) << side.error().display();
    hy::BitmapsSeen seen;
    ASSERT_TRUE(hy::twin_shape(side->get(), shapes[0], &seen));
    ASSERT_TRUE(seen.current(bitmap));
    soft.version.fetch_add(1);
    EXPECT_FALSE(seen.current(bitmap));
    ASSERT_TRUE(hy::twin_shape(side->get(), shapes[1], &seen));
    EXPECT_EQ(twin_version(), soft.version.load());
    EXPECT_TRUE(seen.current(bitmap));
    EXPECT_EQ(lines.starting("The GPU's texture of a 8x8 bitmap gets its pixels again").size(), 2u);
}

}  // namespace

}  // namespace shape_bitmaps_test

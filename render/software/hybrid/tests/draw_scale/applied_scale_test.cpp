// The governor's ratio applied: slow frames with no other side to go to are
// drawn at 75 % of the window, the movie's commands scaled to the drawn size,
// while the player still sees the window's size.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace applied_scale_test {

namespace {

namespace hy = pennon_render_software::hybrid;
using std::chrono::milliseconds;

pennon_render::Bitmap solid_red(std::uint32_t side) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t i = 0; i < side * side; ++i) data.insert(data.end(), {255, 0, 0, 255});
    return pennon_render::Bitmap::make(side, side, pennon_render::BitmapFormat::Rgba, std::move(data));
}

TEST(HybridDrawScale, SlowFramesAreDrawnSmallerAndScaled) {
    pennon_platform::ManualClock clock;
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(64, 64, std::nullopt);
    std::vector<std::uint32_t> picture;
    std::uint32_t pw = 0, ph = 0;
    milliseconds show{90};  // over 1.25 frames' time of a 41.7 ms frame
    backend->set_picture_hook([&](std::span<const std::uint32_t> px, std::uint32_t w, std::uint32_t h,
                                  std::span<const pennon_render_software::engine::PixelRect>) {
        picture.assign(px.begin(), px.end());
        pw = w;
        ph = h;
        clock.advance(show);
    });
    backend->set_stage_scale(2.0);  // the movie's own pixels allow 50 %
    backend->set_auto_scale(true);
    auto bitmap = *backend->register_bitmap(solid_red(32));
    int step = 0;
    const auto frame = [&] {
        pennon_render::CommandList l;
        pennon_render::Transform t;
        // The bitmap's left edge moves by a pixel and back, so every frame redraws.
        t.matrix.tx = swf::Twips::from_pixels(step++ % 2 == 0 ? 0.0 : 4.0);
        l.render_bitmap(bitmap, t, false, pennon_render::PixelSnapping::Never,
                        pennon_render::PixelRegion::for_whole_size(32, 32));
        backend->submit_frame(swf::Color{255, 255, 255, 255}, std::move(l), {});
        backend->finish_frame_in_flight();
        backend->show_drawn();
        clock.advance(milliseconds(16));
    };
    const auto until = clock.now() + std::chrono::seconds(60);
    while (clock.now() < until && backend->changes().last.what.index() != 2) frame();
    ASSERT_EQ(backend->changes().last, (hy::RendererChange{hy::RendererChange::Scale{75}}));

    // The next frames: 48x48 pictures, the 32 px bitmap drawn 24 px wide.
    show = milliseconds(0);
    step = 0;
    frame();
    frame();
    frame();
    ASSERT_EQ(pw, 48u);
    ASSERT_EQ(ph, 48u);
    EXPECT_EQ(backend->viewport_dimensions().width, 64u);
    EXPECT_EQ(backend->viewport_dimensions().height, 64u);
    const auto red = [&](std::uint32_t x, std::uint32_t y) { return picture[std::size_t{y} * pw + x] == 0xff0000ffu; };
    EXPECT_TRUE(red(0, 0));
    EXPECT_TRUE(red(22, 22));
    EXPECT_FALSE(red(26, 10));
    EXPECT_FALSE(red(10, 26));
}

}  // namespace

}  // namespace applied_scale_test

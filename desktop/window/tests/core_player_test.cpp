// A core player's render and the raster thread: a player whose hybrid renderer
// shows its own pictures in the window leaves the frame drawing and the
// picture comes at the next render, whole and in order; a player whose
// picture the window reads itself has it drawn when render returns.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/avm2/flash/avm2_side.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "desktop/player/hybrid_window_renderer.hpp"
#include "desktop/window/core_player.hpp"
#include "render/software/backend/software_backend.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_window::core_player_test {
namespace {

namespace hy = pennon_render_software::hybrid;

// 32 x 32 at 30 fps: a red square moving 2 px a frame over white.
swfbuild::Bytes moving_square() {
    swfbuild::MovieBuilder m(10);
    m.stage(32, 32).frame_rate(30).background({255, 255, 255, 255});
    swfbuild::ShapeBuilder s(1, 1);
    s.bounds({0, 160, 0, 160});
    s.fill1(s.fill(swfbuild::Fill::solid({200, 0, 0, 255})))
        .move_to(0, 0)
        .line_to(160, 0)
        .line_to(0, 160)
        .line_to(-160, 0)
        .line_to(0, -160);
    m.define_shape(s);
    for (std::uint16_t i = 0; i < 10; ++i) {
        swfbuild::Place p;
        p.depth = 1;
        if (i == 0) p.id = 1;
        else p.move = true;
        p.matrix = swfbuild::Matrix::translate(i * 40, 0);
        m.place(p).show_frame();
    }
    m.end();
    return m.build();
}

struct Shown {
    std::vector<std::uint32_t> pixels;
    std::uint32_t pictures = 0;
};

// A player of moving_square on a hybrid renderer with no device (frames on
// the CPU, on its raster thread), its pictures handed to `shown`.
struct HybridPlayer {
    hy::HybridRenderBackend* hybrid = nullptr;
    std::unique_ptr<pennon_player::WindowRenderer> window;
    std::unique_ptr<CorePlayer> player;

    HybridPlayer(Shown& shown, bool shown_by_renderer) {
        auto backend = hy::HybridRenderBackend::with_raster_thread_bench(32, 32, std::nullopt);
        backend->set_picture_hook([&shown](std::span<const std::uint32_t> px, std::uint32_t, std::uint32_t,
                                           std::span<const pennon_render_software::engine::PixelRect>) {
            shown.pixels.assign(px.begin(), px.end());
            ++shown.pictures;
        });
        hybrid = backend.get();
        window = pennon_player::window_renderer_of(*hybrid);
        pennon_core::PlayerBuilder builder;
        pennon_timeline::install_timelines(builder);
        builder.with_renderer(std::move(backend));
        builder.with_avm2(pennon_avm2_flash::make_avm2_side());
        auto shared = builder.build();
        pennon_core::Player& core = *shared->player;
        core.set_display_list(pennon_display::make_display_list_service());
        core.set_stage_renderer(pennon_render_display::make_stage_renderer());
        const auto bytes = moving_square();
        auto data = pennon_common::tag_utils::SwfMovieData::from_data(bytes, "file:///square.swf", std::nullopt);
        EXPECT_TRUE(data);
        core.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            pennon_display::create_stage(ctx);
            auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
            ctx.root.root_movie = movie;
            ctx.root.stage_settings.movie_width = 32;
            ctx.root.stage_settings.movie_height = 32;
            if (!ctx.forced_frame_rate) ctx.frame_rate = 30;
            pennon_timeline::make_root_clip(ctx, movie);
        });
        core.set_viewport_dimensions({32, 32, 1.0});
        player = CorePlayer::from_shared(std::move(shared), &hybrid->cpu(), MovieInfo{32, 32, 30},
                                         shown_by_renderer ? window.get() : nullptr);
    }
};

TEST(CorePlayerRender, AHybridThatShowsItsPicturesLeavesTheFrameDrawingAndShowsItAtTheNextRender) {
    Shown shown;
    HybridPlayer p(shown, true);
    ASSERT_TRUE(p.hybrid->cpu().on_raster_thread());
    // The first pictures are drawn whole and shown at once; the frames after
    // them are left drawing, each shown by the next render.
    int left_drawing = 0;
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t before = shown.pictures;
        const bool was_drawing = p.hybrid->cpu().frame_in_flight();
        p.player->tick(1000.0 / 30);
        p.player->render_at(0);
        if (p.hybrid->cpu().frame_in_flight()) ++left_drawing;
        if (was_drawing) {
            EXPECT_EQ(shown.pictures, before + 1) << "render " << i << " shows the frame before";
        }
    }
    EXPECT_GE(left_drawing, 3);
    p.hybrid->finish_frame_in_flight();
    p.hybrid->show_drawn();
    EXPECT_FALSE(p.hybrid->cpu().frame_in_flight());
    // The last picture whole: the square (premultiplied RGBA words, red in
    // the low byte) at its sixth place, 10 px from the left, white around it.
    ASSERT_EQ(shown.pixels.size(), std::size_t{32} * 32);
    EXPECT_EQ(shown.pixels[4 * 32 + 12], 0xFF0000C8u);
    EXPECT_EQ(shown.pixels[4 * 32 + 2], 0xFFFFFFFFu);
}

TEST(CorePlayerRender, APictureTheWindowReadsItselfIsDrawnWhenRenderReturns) {
    Shown shown;
    HybridPlayer p(shown, false);
    for (int i = 0; i < 6; ++i) {
        p.player->tick(1000.0 / 30);
        p.player->render_at(0);
        EXPECT_FALSE(p.hybrid->cpu().frame_in_flight()) << "render " << i;
    }
}

}  // namespace
}  // namespace pennon_window::core_player_test

// The player's render entry over a real stage: pictures handed over or
// skipped by the frame-skip test, the clear colour, and the ten-second release
// of meshes not drawn lately.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/player_render.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/tests/root_movie.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "platform/clock.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace player_render_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

// Counts pictures and answers the frame-skip questions as a renderer that
// compares command lists would.
class SkippingRenderer final : public pr::NullRenderer {
public:
    explicit SkippingRenderer(std::uint64_t texture_changes)
        : NullRenderer({200, 200, 1.0}), texture_changes_(texture_changes) {}
    void submit_frame(swf::Color clear, pr::CommandList commands, std::vector<pr::BitmapCacheEntry>) override {
        ++submitted;
        last_clear = clear;
        last_ = std::move(commands);
    }
    const pr::CommandList& last() const { return last_; }
    std::uint64_t texture_changes() const override { return texture_changes_; }
    bool draws_same_as_last(const pr::CommandList& commands) const override { return commands == last_; }
    void note_skipped_frame() override { ++noted_skips; }
    int submitted = 0;
    int noted_skips = 0;
    swf::Color last_clear{};

private:
    std::uint64_t texture_changes_;
    pr::CommandList last_;
};

swfbuild::MovieBuilder square_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.stage(200, 200);
    mb.background({0, 0, 255, 255});
    swfbuild::ShapeBuilder s(1, 1);
    s.bounds({0, 400, 0, 400});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    mb.define_shape(s);
    swfbuild::Place p;
    p.depth = 1;
    p.id = 1;
    p.matrix = swfbuild::Matrix::translate(200, 200);
    mb.place(p).show_frame();
    return mb;
}

// A player with the display list, its stage renderer and a root movie.
struct StagePlayer {
    StagePlayer(const swfbuild::MovieBuilder& mb, std::unique_ptr<pr::RenderBackend> renderer) {
        pennon_core::PlayerBuilder builder;
        pennon_timeline::install_timelines(builder);
        builder.with_renderer(std::move(renderer));
        shared = builder.build();
        player = shared->player.get();
        root = root_movie_support::start_root_movie(*player, mb, "file:///r.swf");
    }
    template <class F>
    void run(F&& fn) {
        player->mutate_with_update_context([&](UpdateContext& ctx) { fn(ctx); });
    }
    SkippingRenderer& renderer() { return static_cast<SkippingRenderer&>(player->renderer()); }

    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_core::Player* player = nullptr;
    DisplayObject root;
};

void move_root(StagePlayer& p, std::int32_t x) {
    pr::Matrix m;
    m.tx = swf::Twips{x};
    p.run([&](UpdateContext&) {
        pennon_display::set_matrix(pennon_display::container_of(p.root)->render_list_ref().front(), m);
    });
}

TEST(PlayerRender, AnUnchangedStageIsSkipped) {
    StagePlayer p(square_movie(), std::make_unique<SkippingRenderer>(1));
    p.player->render_at(0);
    p.player->render_at(0);
    EXPECT_EQ(p.player->renders(), 1u);
    EXPECT_EQ(p.player->skipped_frames(), 1u);
    EXPECT_EQ(p.renderer().noted_skips, 1);
    EXPECT_FALSE(p.player->needs_render());
    // A moved clip draws other commands: handed over.
    move_root(p, 20);
    p.player->render_at(0);
    EXPECT_EQ(p.player->renders(), 2u);
    p.player->render_at(0);
    EXPECT_EQ(p.player->skipped_frames(), 2u);
    EXPECT_EQ(p.renderer().submitted, 2);
}

TEST(PlayerRender, TheCpuRendererDrawsAStaticMovieOnceThenSkipsIt) {
    auto made = pennon_render_software::SoftwareRenderBackend::with_thread(200, 200);
    auto* cpu = made.get();
    StagePlayer p(square_movie(), std::move(made));
    auto render = [&](int times) {
        for (int i = 0; i < times; ++i) {
            p.player->render_at(0);
            cpu->wait();
        }
    };
    render(4);
    EXPECT_EQ(p.player->renders(), 1u);
    EXPECT_EQ(p.player->skipped_frames(), 3u);
    EXPECT_EQ(cpu->take_redraw_stats().skipped_frames, 3u);
    {
        // The square stays on screen: red inside it, the blue background beside it.
        auto& fb = *cpu->framebuffer();
        std::lock_guard lock(fb.lock);
        ASSERT_EQ(fb.pixels.size(), 200u * 200u);
        EXPECT_EQ(fb.pixels[15 * 200 + 15], 0xff0000ffu);  // r, g, b, a from the low byte
        EXPECT_EQ(fb.pixels[5 * 200 + 5], 0xffff0000u);
    }

    // A texture changed, even one not drawn: the picture is drawn again, once.
    auto bitmap = cpu->create_empty_texture(4, 4);
    ASSERT_TRUE(bitmap);
    render(2);
    EXPECT_EQ(p.player->renders(), 2u);
    ASSERT_TRUE(cpu->update_texture(*bitmap, pr::Bitmap::make(1, 1, pr::BitmapFormat::Rgba, {1, 2, 3, 255}),
                                    pr::PixelRegion{0, 0, 1, 1}));
    render(2);
    EXPECT_EQ(p.player->renders(), 3u);
    EXPECT_EQ(p.player->skipped_frames(), 5u);
}

TEST(PlayerRender, ARendererThatCountsNoTextureChangesIsNeverSkipped) {
    StagePlayer p(square_movie(), std::make_unique<SkippingRenderer>(0));
    for (int i = 0; i < 3; ++i) p.player->render_at(0);
    EXPECT_EQ(p.player->renders(), 3u);
    EXPECT_EQ(p.player->skipped_frames(), 0u);
    EXPECT_FALSE(p.player->render_state().last_picture.valid());
}

TEST(PlayerRender, FrameSkipSwitchedOffNeverSkips) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The switch is read once per process: the renders run in a fresh one.
    setenv("PENNON_FRAME_SKIP", "0", 1);
    EXPECT_EXIT(
        {
            StagePlayer p(square_movie(), std::make_unique<SkippingRenderer>(1));
            for (int i = 0; i < 3; ++i) p.player->render_at(0);
            std::exit(p.player->renders() == 3 && p.player->skipped_frames() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("PENNON_FRAME_SKIP");
}

TEST(PlayerRender, ClearColourFollowsTheWindowModeAndFullScreen) {
    StagePlayer p(square_movie(), std::make_unique<SkippingRenderer>(0));
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().last_clear, (swf::Color{0, 0, 255, 255}));  // the movie's SetBackgroundColor
    p.run([](UpdateContext& ctx) { ctx.root.stage_settings.window_mode = 2; });
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().last_clear, (swf::Color{0, 0, 0, 0}));
    p.run(
        [](UpdateContext& ctx) { ctx.root.stage_settings.display_state = pennon_core::StageDisplayState::FullScreen; });
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().last_clear, (swf::Color{0, 0, 255, 255}));
}

TEST(PlayerRender, LetterboxBarsFillTheViewportBesideAShowAllMovie) {
    StagePlayer p(square_movie(), std::make_unique<SkippingRenderer>(0));
    p.run([](UpdateContext& ctx) {
        auto& stage = ctx.root.stage_settings;
        stage.movie_width = 200;
        stage.movie_height = 200;
        stage.letterbox = pennon_core::Letterbox::On;
        stage.letterbox_color = swf::Color{9, 9, 9, 255};
    });
    // Twice as wide as the movie: 100 px bars left and right.
    p.player->set_viewport_dimensions({400, 200, 1.0});
    p.player->render_at(0);
    const auto& commands = p.renderer().last().commands();
    ASSERT_GE(commands.size(), 2u);
    const auto& left = std::get<pr::cmd::DrawRect>(commands[commands.size() - 2]);
    const auto& right = std::get<pr::cmd::DrawRect>(commands.back());
    EXPECT_EQ(left.color, (swf::Color{9, 9, 9, 255}));
    EXPECT_EQ(left.matrix.a, 100.0f);
    EXPECT_EQ(left.matrix.d, 200.0f);
    EXPECT_EQ(left.matrix.tx.get(), 0);
    EXPECT_EQ(right.matrix.a, 100.0f);
    EXPECT_EQ(right.matrix.tx.get(), 300 * 20);
    // Not letterboxed: no bars.
    p.run([](UpdateContext& ctx) { ctx.root.stage_settings.letterbox = pennon_core::Letterbox::Off; });
    p.player->render_at(0);
    for (const auto& c : p.renderer().last().commands()) EXPECT_FALSE(std::holds_alternative<pr::cmd::DrawRect>(c));
}

TEST(PlayerRender, MeshesNotDrawnForTenSecondsAreLetGo) {
    StagePlayer p(square_movie(), std::make_unique<SkippingRenderer>(0));
    pennon_platform::ManualClock clock;
    std::shared_ptr<const pennon_display::GraphicShared> shape;
    DisplayObject child = p.root;
    p.run([&](UpdateContext&) {
        child = pennon_display::container_of(p.root)->render_list_ref().front();
        shape = child.as<pennon_display::GraphicRecord>()->shared;
    });
    p.player->render_at(0);
    EXPECT_EQ(shape->meshes.size(), 1u);
    clock.advance(std::chrono::seconds(10));
    p.player->render_at(0);  // drawn since: kept
    EXPECT_EQ(shape->meshes.size(), 1u);
    p.run([&](UpdateContext& ctx) { pennon_display::remove_child(ctx, p.root, child); });
    clock.advance(std::chrono::seconds(9));
    p.player->render_at(0);  // not yet ten seconds
    EXPECT_EQ(shape->meshes.size(), 1u);
    clock.advance(std::chrono::seconds(1));
    p.player->render_at(0);
    EXPECT_TRUE(shape->meshes.empty());
    EXPECT_EQ(p.player->render_state().released, 1u);
}

}  // namespace

// The player's render entry draws a cached clip through its cache; a change
// of stage quality sends every cache to be drawn again.
TEST(PlayerRender, QualityChangeRedrawsCaches) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(200, 200);
    swfbuild::ShapeBuilder s(1, 1);
    s.bounds({0, 400, 0, 400});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    mb.define_shape(s);
    swfbuild::Place p;
    p.version = 3;
    p.depth = 1;
    p.id = 1;
    p.matrix = swfbuild::Matrix::translate(200, 200);
    p.cache_as_bitmap = 1;
    mb.place(p).show_frame();
    auto made = pennon_render_software::SoftwareRenderBackend::with_thread(200, 200);
    auto* cpu = made.get();
    StagePlayer player(mb, std::move(made));
    player.player->render_at(0);
    cpu->wait();
    const DisplayObject box = pennon_display::container_of(player.root)->render_list_ref().front();
    ASSERT_TRUE(box.base().bitmap_cache);
    EXPECT_FALSE(box.base().bitmap_cache->is_invalidated()) << "drawn through its cache";
    EXPECT_TRUE(box.base().bitmap_cache->has_texture());
    player.player->set_quality(pennon_core::StageQuality::Low);
    EXPECT_TRUE(box.base().bitmap_cache->is_invalidated());
    player.player->render_at(0);
    cpu->wait();
    EXPECT_FALSE(box.base().bitmap_cache->is_invalidated());
}

}  // namespace player_render_test

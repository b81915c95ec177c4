// Picking under the pointer beside drawing, on one 1920x1080 stage of an
// ActionScript 3 movie: 100 sprites nested one in the next, each holding 100
// shapes (10,000 shapes: boxes and curved blobs spread over the stage), picked
// with exact shape tests. Per pointer move:
//   pick = Player::handle_event of a mouse move: the stage point, the drag
//          step, the pick and the pointer state with its events;
// beside
//   draw = the CPU renderer's submit_frame drawing that stage once, with no
//          raster thread of its own and one band thread.
// Prints the median of each and their ratio.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_definition.hpp"
#include "core/input/display/display_input.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/stage/stage_settings.hpp"
#include "core/timeline/clip_pick.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/pointer.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

namespace pr = pennon_render;
using Clock = std::chrono::steady_clock;

// Stage size in pixels, used for the renderer, the movie and the viewport alike, so one stage
// pixel falls on one picture pixel and the pointer path below can be written in stage pixels.
constexpr int kWidth = 1920, kHeight = 1080;
// kShapeKinds is also the highest character id: the kinds 0 to 9 are defined as ids 1 to 10, and
// the graphics below look them up by that id.
constexpr int kSprites = 100, kShapesPerSprite = 100, kShapeKinds = 10, kMoves = 4000;

// The CPU renderer behind a seam that times each frame's drawing.
class TimedRenderer final : public pr::RenderBackend {
public:
    // Takes sole ownership of the renderer. It must not be null, since each call below goes
    // straight through inner_ without a check.
    explicit TimedRenderer(std::unique_ptr<pennon_render_software::SoftwareRenderBackend> inner)
        : inner_(std::move(inner)) {}
    // Milliseconds of the latest submit_frame, overwritten by each one. It keeps its old value
    // when a render submits nothing, so read it right after the frame it belongs to.
    double last_draw_ms = 0;

    // The wait is inside the timed span: should the inner renderer hand the drawing to another
    // thread, submit_frame alone would measure just the handover. With it, the time runs until the
    // picture is done.
    void submit_frame(swf::Color clear, pr::CommandList commands, std::vector<pr::BitmapCacheEntry> caches) override {
        const auto t0 = Clock::now();
        inner_->submit_frame(clear, std::move(commands), std::move(caches));
        inner_->wait();
        last_draw_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    pr::ViewportSize viewport_dimensions() const override { return inner_->viewport_dimensions(); }
    void set_viewport_dimensions(pr::ViewportSize size) override { inner_->set_viewport_dimensions(size); }
    // Handles are passed through unwrapped, here and in the bitmap calls. The ones found in a
    // later command list are therefore the inner renderer's own and need no translation.
    pr::ShapeHandle register_shape(const pr::DistilledShape& shape, pr::BitmapSource& bitmaps) override {
        return inner_->register_shape(shape, bitmaps);
    }
    pr::ShapeHandle register_shape_with_scale(const pr::DistilledShape& shape, pr::BitmapSource& bitmaps,
                                              float scale) override {
        return inner_->register_shape_with_scale(shape, bitmaps, scale);
    }
    // Offscreen drawing and filters are forwarded untimed; when called outside submit_frame, their
    // cost does not show in last_draw_ms.
    std::unique_ptr<pr::SyncHandle> render_offscreen(pr::BitmapHandle target, pr::CommandList commands,
                                                     pr::StageQuality quality, pr::PixelRegion region) override {
        return inner_->render_offscreen(std::move(target), std::move(commands), quality, region);
    }
    std::unique_ptr<pr::SyncHandle> apply_filter(pr::BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> p,
                                                 std::pair<std::uint32_t, std::uint32_t> size, pr::BitmapHandle dest,
                                                 std::pair<std::uint32_t, std::uint32_t> dp,
                                                 const pr::Filter& filter) override {
        return inner_->apply_filter(std::move(source), p, size, std::move(dest), dp, filter);
    }
    std::expected<pr::BitmapHandle, pr::Error> create_empty_texture(std::uint32_t w, std::uint32_t h) override {
        return inner_->create_empty_texture(w, h);
    }
    std::expected<pr::BitmapHandle, pr::Error> register_bitmap(pr::Bitmap b) override {
        return inner_->register_bitmap(std::move(b));
    }
    std::expected<pr::BitmapHandle, pr::Error> register_text_bitmap(pr::Bitmap b) override {
        return inner_->register_text_bitmap(std::move(b));
    }
    std::expected<pr::BitmapHandle, pr::Error> register_bitmap_drawn_only(pr::Bitmap b) override {
        return inner_->register_bitmap_drawn_only(std::move(b));
    }
    std::expected<void, pr::Error> update_texture(const pr::BitmapHandle& h, pr::Bitmap b, pr::PixelRegion r) override {
        return inner_->update_texture(h, std::move(b), r);
    }
    std::expected<std::unique_ptr<pr::Context3D>, pr::Error> create_context3d(pr::Stage3DProfile p) override {
        return inner_->create_context3d(p);
    }
    void set_quality(pr::StageQuality q) override { inner_->set_quality(q); }
    std::expected<pr::BitmapHandle, pr::Error> create_frame_texture(std::uint32_t w, std::uint32_t h) override {
        return inner_->create_frame_texture(w, h);
    }
    std::expected<pennon_pixel_bender::PixelBenderShaderHandle, pr::Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader s) override {
        return inner_->compile_pixelbender_shader(std::move(s));
    }
    std::expected<pr::PixelBenderRunResult, pr::Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle& s, std::span<const pr::PixelBenderShaderArgument> a,
        const pr::PixelBenderOutput& o) override {
        return inner_->run_pixelbender_shader(s, a, o);
    }
    std::expected<void, pr::Error> resolve_sync_handle(std::unique_ptr<pr::SyncHandle> h,
                                                       pr::PixelReadback r) override {
        return inner_->resolve_sync_handle(std::move(h), std::move(r));
    }
    bool is_offscreen_supported() const override { return inner_->is_offscreen_supported(); }
    std::string debug_info() const override { return inner_->debug_info(); }
    std::string_view name() const override { return inner_->name(); }
    // Every picture is drawn: the stage does not change between them.
    bool draws_same_as_last(const pr::CommandList&) const override { return false; }
    std::uint64_t texture_changes() const override { return inner_->texture_changes(); }
    std::optional<pr::PerfReport> take_perf_report() override { return inner_->take_perf_report(); }
    pr::RedrawStats take_redraw_stats() override { return inner_->take_redraw_stats(); }

private:
    std::unique_ptr<pennon_render_software::SoftwareRenderBackend> inner_;
};

// Builds one of the ten shapes, centred on its own origin: a box for even kinds, a closed outline
// of four curves for odd ones, so exact shape tests meet both straight and curved edges.
swfbuild::ShapeBuilder shape_kind(std::uint16_t id, int kind) {
    // Red runs from 40 for kind 0 to 220 for kind 9, which still fits the 8-bit channel; about ten
    // more kinds would overflow it.
    const swfbuild::Rgba a{static_cast<std::uint8_t>(40 + kind * 20), 90, 200, 255};
    const std::int32_t r = 400 + kind * 60;  // 20 to 47 pixels
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({-r, r, -r, r});
    const auto f = s.fill(swfbuild::Fill::solid(a));
    if (kind % 2 == 0) {
        // After move_to the steps are relative: from (-r, -r) to (r, -r), (r, r), (-r, r) and back
        // to the start, which closes the box.
        s.move_to(-r, -r).fill1(f).line_to(2 * r, 0).line_to(0, 2 * r).line_to(-2 * r, 0).line_to(0, -2 * r);
        return s;
    }
    // Each curve gives its control point relative to the current point, then its end relative to
    // that control. The first one starts at (r, 0), bends at (r, r) and ends at (0, r); the fourth
    // returns to (r, 0).
    s.move_to(r, 0).fill1(f).curve_to(0, r, -r, 0).curve_to(-r, 0, 0, -r).curve_to(0, -r, r, 0).curve_to(r, 0, 0, r);
    return s;
}

// Sorts its own copy, so the caller's samples keep their order. For an even count it takes the
// upper of the two middle values: 12 samples give the seventh smallest. The vector must not be
// empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // Both variables are set before the renderer is made, so they are in place whenever it reads
    // them. The last argument replaces values inherited from the shell, which would otherwise
    // change what is measured.
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    auto soft = pennon_render_software::SoftwareRenderBackend::with_thread(kWidth, kHeight);
    soft->set_viewport_dimensions({kWidth, kHeight, 1.0});
    auto timed = std::make_unique<TimedRenderer>(std::move(soft));
    // Taken before the unique_ptr is moved into the builder. The move passes on ownership but
    // leaves the object where it is, so the reference stays good for reading last_draw_ms while
    // the player keeps its renderer.
    TimedRenderer& renderer = *timed;
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(timed));
    auto shared = builder.build();
    pennon_core::Player& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    player.set_input_service(pennon_display_input::make_display_input_service());

    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);  // ActionScript 3
    mb.stage(kWidth, kHeight);
    for (int k = 0; k < kShapeKinds; ++k) mb.define_shape(shape_kind(static_cast<std::uint16_t>(1 + k), k));
    mb.show_frame();
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), "file:///pick.swf", std::nullopt);
    if (!data) return 1;

    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
        ctx.root.root_movie = movie;
        ctx.root.stage_settings.movie_width = kWidth;
        ctx.root.stage_settings.movie_height = kHeight;
        // The shapes of the movie, read from its DefineShape3 tags.
        std::map<std::uint16_t, std::shared_ptr<const pennon_display::GraphicShared>> shapes;
        auto slice = pennon_common::tag_utils::SwfSlice::from(*movie);
        swf::read::Reader reader(slice.data(), movie->version());
        (void)swf::tag_utils::decode_tags(reader, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
            if (code == swf::TagCode::End) return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Exit);
            // A shape that fails to parse is left out of the map without a message; shapes.at
            // below then throws, as the nested sprites use all ten ids.
            if (code == swf::TagCode::DefineShape3)
                if (auto g = pennon_display::GraphicShared::from_define_shape(slice.to_subslice(body.as_slice()), 3))
                    shapes[(*g)->id] = *g;
            return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Continue);
        });
        auto stage = pennon_display::create_stage(ctx);
        auto root = pennon_timeline::new_movie_clip(ctx, movie);
        root.base_mut().flags |= pennon_display::flag::IS_ROOT;
        pennon_display::replace_at_depth(ctx, stage, root, 0);
        pennon_display::DisplayObject parent = root;
        // Each sprite goes inside the one before, so offsets add up along the chain. They are
        // chosen to cancel: x alternates -20 and +20 twips, y repeats -20, +10, +10. Even the
        // hundredth sprite is thus at most one pixel from the stage's origin, and the shapes stay
        // spread over the stage at every depth.
        for (int level = 0; level < kSprites; ++level) {
            auto sprite = pennon_timeline::new_movie_clip(ctx, movie);
            pennon_render::Matrix m;
            m.tx = swf::Twips{level % 2 ? 20 : -20};
            m.ty = swf::Twips{level % 3 ? 10 : -20};
            pennon_display::set_matrix(sprite, m);
            for (int j = 0; j < kShapesPerSprite; ++j) {
                auto g = pennon_display::make_graphic(ctx.mc, movie, shapes.at(1 + (level + j) % kShapeKinds));
                pennon_render::Matrix at;
                // Columns 20 pixels apart, in twips (20 to a pixel), from 20 to 1920 pixels; the
                // rows below go from 20 to 1080. For level 1 and j 2, (37 + 106) % 96 is 47, so x
                // is 47 * 400 + 400 = 19200 twips, or 960 pixels.
                at.tx = swf::Twips{((level * 37 + j * 53) % 96) * 20 * 20 + 400};
                at.ty = swf::Twips{((level * 11 + j * 29) % 54) * 20 * 20 + 400};
                pennon_display::set_matrix(g, at);
                pennon_display::replace_at_depth(ctx, sprite, g, 1 + j);
            }
            // The shapes take depths 1 to 100, so depth 1000 puts the nested sprite in front of
            // all its parent's shapes without replacing one.
            pennon_display::replace_at_depth(ctx, parent, sprite, 1000);
            parent = sprite;
        }
    });
    player.set_viewport_dimensions({kWidth, kHeight, 1.0});

    // One CPU frame's drawing of the stage.
    std::vector<double> draw_ms;
    // The first three frames are drawn but not kept, so one-time work such as first use of the
    // shapes stays out of the median; twelve samples remain.
    for (int f = 0; f < 15; ++f) {
        player.ask_render();
        player.render_at(0);
        if (f >= 3) draw_ms.push_back(renderer.last_draw_ms);
    }

    // Pointer moves along a path over the whole stage.
    std::vector<double> pick_ms;
    int over_something = 0;
    // The two sines run at different rates, so the path sweeps across the stage instead of
    // retracing one line. The factor 0.48 keeps it inside the edges: x stays within 38.4 to 1881.6
    // and y within 21.6 to 1058.4. The first move is at x 960, y about 874.
    for (int i = 0; i < kMoves; ++i) {
        const double t = i * 0.01;
        const double x = kWidth * (0.5 + 0.48 * std::sin(t * 1.3));
        const double y = kHeight * (0.5 + 0.48 * std::sin(t * 2.1 + 0.7));
        const auto t0 = Clock::now();
        player.handle_event(pennon_core::player_event::MouseMove{x, y});
        // The clock is read before push_back runs, so growth of the vector is not counted in the
        // sample.
        pick_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Looked up after the sample is taken, so it adds nothing to the pick time. The count
        // shows in the output whether the path really met sprites; a run of picks that hit nothing
        // would measure something else.
        player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            if (pennon_display::mouse_state(ctx).hovered) ++over_something;
        });
    }
    const double p = median(pick_ms), d = median(draw_ms);
    std::printf("1920x1080, %d shapes in %d nested sprites (AS3 pick, exact shape tests), one raster thread\n",
                kSprites * kShapesPerSprite, kSprites);
    std::printf("pick per pointer move: %.4f ms median over %d moves (%d over a sprite)\n", p, kMoves, over_something);
    std::printf("draw, one CPU frame:    %.3f ms median\n", d);
    // The goal is printed for the reader only: the program returns 0 whether or not the ratio
    // meets it.
    std::printf("pick / draw: %.4f (goal at most 0.1)\n", p / d);
    return 0;
}

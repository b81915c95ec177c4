// The player's render entry on a 1920x1080 stage: 200 sprites of 10 shapes
// each (2,000 shapes: solid boxes, linear and radial gradient blobs), every
// sprite's children moved and turned by its timeline each frame. Per frame:
//   build = Player::render_at from frame start to submit_frame (the stage's
//           command list built, meshes found in the tessellation caches);
//   draw  = the CPU renderer's submit_frame drawing that frame, with no raster
//           thread of its own and one band thread (PENNON_RASTER_THREAD=0,
//           PENNON_RASTER_THREADS=1), timed inside the same render_at.
// Prints the median of each over the measured frames and their ratio.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/render_display/bench_stage.hpp"

namespace {

namespace pr = pennon_render;
using bench_stage::Clock;
using bench_stage::median;

constexpr int kWidth = 1920, kHeight = 1080;
// Twenty kinds over 200 sprites puts each kind on the stage ten times. kFrames is the length of
// the sprites' own timelines, not of the measurement: 12 frames at 30 degrees a frame make one
// full turn, so the loop restarts without a jump.
constexpr int kSprites = 200, kShapesPerSprite = 10, kSpriteKinds = 20, kShapeKinds = 10, kFrames = 12;

// The CPU renderer behind a seam that times each frame's drawing.
class TimedRenderer final : public pr::RenderBackend {
public:
    explicit TimedRenderer(std::unique_ptr<pennon_render_software::SoftwareRenderBackend> inner)
        : inner_(std::move(inner)) {}
    // Each submit_frame overwrites this rather than adding to it, so main's subtraction holds for
    // one submit per render_at and has to read the value before the next one.
    double last_draw_ms = 0;

    void submit_frame(swf::Color clear, pr::CommandList commands, std::vector<pr::BitmapCacheEntry> caches) override {
        const auto t0 = Clock::now();
        inner_->submit_frame(clear, std::move(commands), std::move(caches));
        // The inner submit_frame may return before the frame is drawn. Without this wait the rest
        // of the drawing would go untimed here and be counted as build time, or run into the next
        // frame.
        inner_->wait();
        last_draw_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    // From here down each call goes to inner_ unchanged, so handles made through the wrapper are
    // the inner backend's own and stay valid in the lists passed on. A virtual of RenderBackend
    // that has a default body and no forward here would run that default instead of the CPU
    // renderer's.
    pr::ViewportSize viewport_dimensions() const override { return inner_->viewport_dimensions(); }
    void set_viewport_dimensions(pr::ViewportSize size) override { inner_->set_viewport_dimensions(size); }
    pr::ShapeHandle register_shape(const pr::DistilledShape& shape, pr::BitmapSource& bitmaps) override {
        return inner_->register_shape(shape, bitmaps);
    }
    pr::ShapeHandle register_shape_with_scale(const pr::DistilledShape& shape, pr::BitmapSource& bitmaps,
                                              float scale) override {
        return inner_->register_shape_with_scale(shape, bitmaps, scale);
    }
    // Only submit_frame is timed, so offscreen drawing or filtering asked for within render_at but
    // outside it would count as build time.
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
    bool draws_same_as_last(const pr::CommandList& c) const override { return inner_->draws_same_as_last(c); }
    std::uint64_t texture_changes() const override { return inner_->texture_changes(); }
    std::optional<pr::PerfReport> take_perf_report() override { return inner_->take_perf_report(); }
    pr::RedrawStats take_redraw_stats() override { return inner_->take_redraw_stats(); }

private:
    std::unique_ptr<pennon_render_software::SoftwareRenderBackend> inner_;
};

swfbuild::Matrix turned(double degrees, std::int32_t x, std::int32_t y) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    swfbuild::Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * 65536.0));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * 65536.0));
    m.c = -m.b;
    m.d = m.a;
    m.tx = x;
    m.ty = y;
    return m;
}

// kind % 3 picks the look: 0 a solid square, 1 a linear and 2 a radial gradient blob, so kinds 0
// to 9 give four, three and three. The colour sums must fit a byte: 40 + 9 * 20 = 220 does, and
// kind 11 would be the first to overflow.
swfbuild::ShapeBuilder shape_kind(std::uint16_t id, int kind) {
    const swfbuild::Rgba a{static_cast<std::uint8_t>(40 + kind * 20), 90, 200, 255};
    const swfbuild::Rgba b{250, static_cast<std::uint8_t>(220 - kind * 15), 30, 230};
    const std::int32_t r = 400 + kind * 60;  // 20 to 47 pixels
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({-r, r, -r, r});
    if (kind % 3 == 0) {
        const auto f = s.fill(swfbuild::Fill::solid(a));
        s.move_to(-r, -r).fill1(f).line_to(2 * r, 0).line_to(0, 2 * r).line_to(-2 * r, 0).line_to(0, -2 * r);
        return s;
    }
    // A SWF gradient is defined over a square 32768 units wide centred on the origin; this scale
    // shrinks it to the shape's width of 2r.
    const auto fit = swfbuild::Matrix::scale(2.0 * r / 32768, 2.0 * r / 32768);
    const auto f = s.fill(kind % 3 == 1 ? swfbuild::Fill::linear({{0, a}, {255, b}}, fit)
                                        : swfbuild::Fill::radial({{0, b}, {255, a}}, fit));
    // Each curve gives the control point relative to the pen, then the end relative to the control
    // point. The first goes from (r, 0) by way of (r, r) to (0, r), and the fourth ends back at
    // (r, 0), closing the outline.
    s.move_to(r, 0).fill1(f).curve_to(0, r, -r, 0).curve_to(-r, 0, 0, -r).curve_to(0, -r, r, 0).curve_to(r, 0, 0, r);
    return s;
}

swfbuild::MovieBuilder stage_movie() {
    swfbuild::MovieBuilder mb(10);
    mb.stage(kWidth, kHeight);
    mb.background({255, 255, 255, 255});
    for (int k = 0; k < kShapeKinds; ++k) mb.define_shape(shape_kind(static_cast<std::uint16_t>(1 + k), k));
    // Shapes take ids 1 to 10 and sprites 101 to 120, so the two ranges stay apart in the movie's
    // single id space.
    for (int s = 0; s < kSpriteKinds; ++s) {
        swfbuild::TagStream tl;
        for (int f = 0; f < kFrames; ++f) {
            for (int c = 0; c < kShapesPerSprite; ++c) {
                swfbuild::Place p;
                p.depth = static_cast<std::uint16_t>(1 + c);
                // The first frame places a shape by id; later frames name only the depth and move
                // what is there, so the same child lives through the loop. With s = 19 and c = 5
                // the id is 1 + 24 % 10 = 5.
                if (f == 0) p.id = static_cast<std::uint16_t>(1 + (s + c) % kShapeKinds);
                else p.move = true;
                // Dividing by 57.3 turns degrees into radians near enough. Each child circles its
                // own spot at 300 twips (15 pixels) while it turns; s * 7 sets the kinds at
                // different angles. For f = 0, c = 0 the place is (0, 300).
                const double phase = (f + c) * 30.0;
                p.matrix = turned(phase + s * 7, static_cast<std::int32_t>(200 * c + 300 * std::sin(phase / 57.3)),
                                  static_cast<std::int32_t>(150 * (c % 4) + 300 * std::cos(phase / 57.3)));
                tl.place(p);
            }
            tl.show_frame();
        }
        tl.end();
        mb.define_sprite(static_cast<std::uint16_t>(101 + s), tl);
    }
    // The root has one frame and places each sprite once, so all motion comes from the sprites'
    // timelines. The grid is 20 columns by 10 rows of 96 x 108 pixels: sprite 45 is in column 5,
    // row 2, at (9600, 4320) twips, with id 106.
    for (int i = 0; i < kSprites; ++i) {
        swfbuild::Place p;
        p.depth = static_cast<std::uint16_t>(1 + i);
        p.id = static_cast<std::uint16_t>(101 + i % kSpriteKinds);
        p.matrix = swfbuild::Matrix::translate((i % 20) * 96 * 20, (i / 20) * 108 * 20);
        mb.place(p);
    }
    mb.show_frame();
    return mb;
}

}  // namespace

int main() {
    // Set before the renderer is made, because the thread count is read once per process.
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    auto soft = pennon_render_software::SoftwareRenderBackend::with_thread(kWidth, kHeight);
    soft->set_viewport_dimensions({kWidth, kHeight, 1.0});
    auto timed = std::make_unique<TimedRenderer>(std::move(soft));
    // The player takes ownership of the wrapper below; this reference is kept to read last_draw_ms
    // and is good only while the player holds its renderer.
    TimedRenderer& renderer = *timed;
    auto shared = bench_stage::player_with_movie(
        std::move(timed), stage_movie(),
        [](pennon_core::Player& p) { p.set_stage_renderer(pennon_render_display::make_stage_renderer()); },
        [](pennon_core::UpdateContext& ctx) {
            ctx.root.stage_settings.movie_width = kWidth;
            ctx.root.stage_settings.movie_height = kHeight;
        });
    if (!shared) return 1;
    pennon_core::Player& player = *shared->player;
    // As a host does; a 0×0 view would cull the whole stage.
    player.set_viewport_dimensions({kWidth, kHeight, 1.0});

    // Twelve warm-up frames are one loop of the sprite timelines, so the poses have been drawn
    // once before measuring. The 120 measured frames are ten loops, which weights the poses
    // evenly; keep both multiples of kFrames.
    constexpr int kWarm = 12, kMeasured = 120;
    std::vector<double> build_ms, draw_ms;
    for (int f = 0; f < kWarm + kMeasured; ++f) {
        // Advancing the timelines happens before the clock starts, so it is in neither figure.
        player.run_frame();
        const auto t0 = Clock::now();
        player.render_at(0);
        const double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (f < kWarm) continue;
        draw_ms.push_back(renderer.last_draw_ms);
        // The draw ran inside render_at, so what is left is the build: a total of 12 ms with 10 ms
        // of drawing gives 2 ms.
        build_ms.push_back(total - renderer.last_draw_ms);
    }
    // The medians are taken separately and may come from different frames, so the printed ratio is
    // one of medians, not the median of per-frame ratios.
    const double b = median(build_ms), d = median(draw_ms);
    std::printf("1920x1080, %d shapes in %d sprites, %d frames measured, one raster thread\n",
                kSprites * kShapesPerSprite, kSprites, kMeasured);
    std::printf("build (frame start to submit_frame): %.3f ms median\n", b);
    std::printf("draw  (CPU renderer, same frames):   %.3f ms median\n", d);
    std::printf("build / draw: %.3f (goal at most 0.25)\n", b / d);
    return 0;
}

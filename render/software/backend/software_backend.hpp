#pragma once
// The CPU render backend. The owning thread plans each frame (damage, cache
// entries, parts and bands) and hands it to the raster thread as one job; the
// raster thread draws into the shared framebuffer and answers, and the next
// wait() takes the answer in. Every operation that touches what the raster
// thread may be using waits for the job in flight first.
#include "render/backend.hpp"
#include "render/damage/drawn_frame.hpp"
#include "render/damage/soft_bounds.hpp"
#include "render/software/backend/engine.hpp"
#include "render/software/backend/redraw_choice.hpp"
#include "render/software/backend/stages.hpp"
#include "render/software/backend/worker.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pennon_render_software {

// A chain of one frame: a maximal run of linked commands (two or more), known
// by what it draws, and the place it covers. Chains sort by hash, then place.
struct Chain {
    std::uint64_t hash = 0;
    pennon_render::damage::Rect rect;
    friend bool operator==(const Chain&, const Chain&) = default;
};
using Chains = std::vector<Chain>;

// The work figures of a frame for the hybrid renderer's router.
struct Estimate {
    std::uint64_t damage = 0;   // framebuffer pixels to redraw
    std::uint64_t boxes = 0;    // command box area inside them
    std::uint64_t bitmaps = 0;  // of that, bitmap draws
    std::uint64_t caches = 0;   // cache pixels to render
    std::uint64_t filters = 0;  // filter passes over cache pixels
    friend bool operator==(const Estimate&, const Estimate&) = default;
};

// Changed bitmaps of partly redrawn caches, with their redrawn rectangles.
using PartialRedraws = std::vector<std::pair<pennon_render::BitmapHandle, std::vector<pennon_render::damage::Rect>>>;

// Reads the CPU renderer's bitmaps and shapes for the damage planner.
class SoftDrawables final : public pennon_render::damage::SoftDrawables {
public:
    std::optional<pennon_render::damage::SoftBitmapFacts> bitmap(
        const pennon_render::BitmapHandle& bitmap) const override;
    std::optional<pennon_render::damage::TwipsRect> shape_bounds(
        const pennon_render::ShapeHandle& shape) const override;
    double shape_grow(const pennon_render::ShapeHandle& shape, const pennon_render::Matrix& m) const override;
    std::size_t fill_bitmap_count(const pennon_render::ShapeHandle& shape) const override;
    const pennon_render::BitmapHandle& fill_bitmap(const pennon_render::ShapeHandle& shape,
                                                   std::size_t index) const override;
};

// The one bounds provider of the CPU renderer.
const pennon_render::damage::Bounds& soft_bounds();

// Where the given regions of `bitmap` (x_min, y_min, x_max, y_max in bitmap
// pixels) appear in a frame drawn from `commands`.
std::vector<pennon_render::damage::Rect> drawn_rects(const pennon_render::CommandList& commands,
                                                     const pennon_render::BitmapHandle& bitmap,
                                                     std::span<const pennon_render::damage::Rect> regions);

class SoftwareRenderBackend final : public pennon_render::RenderBackend {
public:
    // A backend for a viewport of that size (each side at least 1), drawing on
    // a raster thread unless "PENNON_RASTER_THREAD" is exactly "0" or no thread
    // can be started.
    static std::unique_ptr<SoftwareRenderBackend> with_thread(std::uint32_t width, std::uint32_t height);
    ~SoftwareRenderBackend() override;

    // --- frames ---
    void submit_frame(swf::Color clear, pennon_render::CommandList commands,
                      std::vector<pennon_render::BitmapCacheEntry> caches) override;
    // Takes in the job in flight, if any; blocks until it is done.
    void wait();
    // Takes one answer in.
    void absorb(engine::Done done);
    bool drew_same(const pennon_render::CommandList& commands) const;
    // Same as drew_same, once the frame in flight is in: a skipped frame keeps
    // that one on screen, so it must have been drawn.
    bool draws_same_as_last(const pennon_render::CommandList& commands) const override;
    // The work figures of the coming frame; keeps its record for submit_frame.
    Estimate estimate(swf::Color clear, const pennon_render::CommandList& commands,
                      const std::vector<pennon_render::BitmapCacheEntry>& caches);
    // Framebuffer rectangles (x, y, width, height) drawn since last taken.
    std::vector<engine::PixelRect> take_drawn_regions();
    const engine::SharedFramebuffer& framebuffer() const { return framebuffer_; }
    bool take_panicked() { return std::exchange(panicked_, false); }
    // Forgets the last drawn frame: the next one is drawn whole.
    void forget_last_drawn() {
        last_drawn_.reset();
        next_whole_ = true;
    }
    // Draws on a raster thread (else each frame is drawn inside submit_frame).
    bool on_raster_thread() const { return worker_.has_value(); }
    // A frame was handed to the raster thread and not yet waited for.
    bool frame_in_flight() const { return worker_ && worker_->in_flight(); }
    // Runs `fill` on the drawing thread before it draws the next frame sent
    // (dropped when no frame is drawn): pixels of a bitmap that frame draws,
    // which the sending thread then need not wait for.
    void fill_before_drawing(std::function<void()> fill) { fills_.push_back(std::move(fill)); }
    // The rasterizing time of the frame last taken in, once.
    std::optional<float> take_raster_ms() { return std::exchange(last_raster_ms_, std::nullopt); }

    // --- viewport and settings ---
    pennon_render::ViewportSize viewport_dimensions() const override;
    void set_viewport_dimensions(pennon_render::ViewportSize size) override;
    void set_resizing(bool resizing) override { resizing_ = resizing; }
    void set_partial_redraw(bool on) override { partial_redraw_ = on; }
    void set_quality(pennon_render::StageQuality quality) override { quality_ = quality; }
    std::string debug_info() const override;
    std::string_view name() const override { return "software"; }
    bool is_short_of_memory() const override;
    bool is_filter_supported(const pennon_render::Filter& filter) const override;
    bool keeps_cache_texture(const pennon_render::BitmapHandle&) const override { return false; }
    void finish_frame_in_flight() override { wait(); }
    void note_skipped_frame() override { ++redraw_stats_.skipped_frames; }
    // Every change of a bitmap's pixels takes a new version: the version
    // source counts texture changes (from 1, so never 0).
    std::uint64_t texture_changes() const override;
    pennon_render::RedrawStats take_redraw_stats() override { return std::exchange(redraw_stats_, {}); }
    std::optional<pennon_render::PerfReport> take_perf_report() override;
    bool is_offscreen_supported() const override { return true; }

    // --- shapes and bitmaps ---
    pennon_render::ShapeHandle register_shape(const pennon_render::DistilledShape& shape,
                                              pennon_render::BitmapSource& bitmaps) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap(
        pennon_render::Bitmap bitmap) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_text_bitmap(
        pennon_render::Bitmap bitmap) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap_drawn_only(
        pennon_render::Bitmap bitmap) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> create_empty_texture(
        std::uint32_t width, std::uint32_t height) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> create_texture_for_draw(
        std::uint32_t width, std::uint32_t height) override;
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> create_frame_texture(
        std::uint32_t width, std::uint32_t height) override;
    std::expected<void, pennon_render::Error> update_texture(const pennon_render::BitmapHandle& handle,
                                                             pennon_render::Bitmap bitmap,
                                                             pennon_render::PixelRegion region) override;
    std::expected<void, pennon_render::Error> update_texture_rows(const pennon_render::BitmapHandle& handle,
                                                                  std::span<const std::uint8_t> rgba,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  pennon_render::PixelRegion region) override;
    std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> create_context3d(
        pennon_render::Stage3DProfile profile) override;

    // --- offscreen drawing, filters and shaders ---
    std::unique_ptr<pennon_render::SyncHandle> render_offscreen(pennon_render::BitmapHandle target,
                                                                pennon_render::CommandList commands,
                                                                pennon_render::StageQuality quality,
                                                                pennon_render::PixelRegion region) override;
    std::unique_ptr<pennon_render::SyncHandle> apply_filter(pennon_render::BitmapHandle source,
                                                            std::pair<std::uint32_t, std::uint32_t> point,
                                                            std::pair<std::uint32_t, std::uint32_t> size,
                                                            pennon_render::BitmapHandle dest,
                                                            std::pair<std::uint32_t, std::uint32_t> dest_point,
                                                            const pennon_render::Filter& filter) override;
    std::expected<void, pennon_render::Error> resolve_sync_handle(std::unique_ptr<pennon_render::SyncHandle> handle,
                                                                  pennon_render::PixelReadback readback) override;
    std::expected<pennon_pixel_bender::PixelBenderShaderHandle, pennon_render::Error> compile_pixelbender_shader(
        pennon_pixel_bender::PixelBenderShader shader) override;
    std::expected<pennon_render::PixelBenderRunResult, pennon_render::Error> run_pixelbender_shader(
        const pennon_pixel_bender::PixelBenderShaderHandle& shader,
        std::span<const pennon_render::PixelBenderShaderArgument> args,
        const pennon_render::PixelBenderOutput& output) override;

    // --- cache entries (entry planning) ---
    // How each entry is drawn this frame, in drawing order, and the changed
    // bitmaps of partly redrawn entries.
    std::pair<std::vector<engine::PlannedEntry>, PartialRedraws> plan_entries(
        std::vector<pennon_render::BitmapCacheEntry> entries);

    // For tests: the state the Parts name.
    struct Inspect {
        std::size_t threads;
        bool strip_rasterizer;
        bool inline_drawing;
        std::uint32_t panics;
        bool next_whole;
        bool has_last_drawn;
        std::size_t raster_times;
        std::chrono::nanoseconds waited;
    };
    Inspect inspect() const;
    RedrawChoice& redraw_choice() { return choice_; }

private:
    SoftwareRenderBackend() = default;
    // A fresh raster-thread state drawing into the framebuffer.
    std::unique_ptr<engine::FrameRaster> new_frame_raster() const;
    // Sends the job; restarts a gone raster thread once.
    void dispatch(engine::Job job);
    // Memory is short for the redraw choice.
    bool memory_short() const;

    // Raster thread and jobs.
    std::optional<engine::Worker> worker_;
    std::unique_ptr<engine::FrameRaster> inline_raster_;
    std::vector<std::function<void()>> fills_;
    std::unique_ptr<engine::FrameRaster> offscreen_raster_;
    std::size_t threads_ = 1;
    bool strip_rasterizer_ = true;
    std::uint32_t panics_ = 0;
    bool panicked_ = false;

    // Framebuffer and viewport.
    engine::SharedFramebuffer framebuffer_;
    double scale_factor_ = 1.0;
    std::uint32_t viewport_width_ = 1;
    std::uint32_t viewport_height_ = 1;
    std::optional<std::vector<engine::PixelRect>> drawn_regions_ = std::vector<engine::PixelRect>{};

    // Frame-to-frame damage.
    std::optional<LastDrawn> last_drawn_;
    // VERSIONS as read before the last record's bitmap versions were.
    std::uint64_t versions_read_ = 0;
    // Whether the last frame's record is this one's: the same list, drawn
    // whole without comparing (a new background, say).
    bool last_serves(std::uint32_t w, std::uint32_t h, bool opaque, std::uint32_t background,
                     const pennon_render::CommandList& commands) const;
    struct Estimated {
        pennon_render::damage::DrawnFrame record;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        bool opaque = false;
    };
    std::optional<Estimated> estimated_;
    Chains chains_;
    bool next_whole_ = false;
    bool resizing_ = false;
    bool partial_redraw_ = true;
    RedrawChoice choice_;
    pennon_render::RedrawStats redraw_stats_;
    pennon_render::StageQuality quality_ = pennon_render::StageQuality::High;

    // Timing and warnings.
    std::vector<float> raster_times_;
    std::optional<float> last_raster_ms_;
    std::chrono::nanoseconds waited_{0};
    stages::StageFrames stage_frames_;
    std::set<std::string> warned_;
};

// The chains of a frame: runs of linked commands, with their places.
Chains run_chains(std::span<const std::optional<pennon_render::damage::Rect>> bounds,
                  const pennon_render::CommandList& commands, engine::LinkMarks links);
// Damage from runs that moved between two frames.
std::vector<pennon_render::damage::Rect> moved_seams(const Chains& old_chains, const Chains& new_chains);

// The estimate's figures that stand alone for frames drawn elsewhere.
std::uint64_t cache_pixels(const std::vector<pennon_render::BitmapCacheEntry>& entries);
std::uint64_t filter_work(const std::vector<pennon_render::BitmapCacheEntry>& entries);

}  // namespace pennon_render_software

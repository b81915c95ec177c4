#include "render/software/hybrid/hybrid_backend.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "platform/memory.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/draw_scale/govern.hpp"
#include "render/software/hybrid/notes/device_notes.hpp"
#include "render/software/hybrid/router/before_drawing.hpp"
#include "render/software/hybrid/router/load_watch.hpp"

namespace pennon_render_software::hybrid {

namespace {

using pennon_platform::Instant;
using std::chrono::seconds;

constexpr std::string_view kTarget = "pennon_render_software::hybrid";
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
constexpr std::string_view kNoGpu = "this build has no GPU renderer";

float ms_between(Instant from, Instant to) {
    if (to < from) return 0.0f;
    return std::chrono::duration<float, std::milli>(to - from).count();
}

std::uint32_t scaled_side(std::uint32_t side, float scale) {
    const double v = std::round(static_cast<double>(side) * static_cast<double>(scale));  // half away from zero
    if (!(v >= 1.0)) return 1;
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(v);
}

}  // namespace

bool drawn_whole(std::span<const engine::PixelRect> regions, std::uint32_t width, std::uint32_t height) {
    // Whole-width bands that together cover every row.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> rows;
    for (const auto& r : regions) {
        if (r.x == 0 && r.width >= width) rows.emplace_back(r.y, std::uint64_t{r.y} + r.height);
    }
    std::sort(rows.begin(), rows.end());
    std::uint64_t covered = 0;
    for (const auto& [from, to] : rows) {
        if (from > covered) return false;
        covered = std::max(covered, to);
    }
    return covered >= height;
}

std::pair<std::uint32_t, std::uint32_t> drawn_size(std::uint32_t width, std::uint32_t height, float scale) {
    if (!(scale < 1.0f)) return {width, height};
    return {scaled_side(width, scale), scaled_side(height, scale)};
}

std::unique_ptr<HybridRenderBackend> HybridRenderBackend::with_raster_thread_bench(
    std::uint32_t width, std::uint32_t height, std::optional<std::filesystem::path> cache_folder) {
    std::unique_ptr<HybridRenderBackend> self(new HybridRenderBackend());
    self->width_ = std::max<std::uint32_t>(width, 1);
    self->height_ = std::max<std::uint32_t>(height, 1);
    // The CPU renderer reads its own switches: the raster thread, the
    // rasteriser, the trace and partial redraw.
    self->cpu_ = SoftwareRenderBackend::with_thread(self->width_, self->height_);
    self->partial_redraw_ = on_unless_zero(env_text("PENNON_PARTIAL_REDRAW"));

    RouterSettings settings;
    settings.pin = parse_route(env_text("PENNON_ROUTE"));
    settings.old = Old::from_env();
    if (settings.old.any()) {
        PENNON_INFO(kTarget, "PENNON_ROUTER_OLD: the router's old ways for {}", settings.old.debug());
    }
    settings.return_mode = parse_return(env_text("PENNON_ROUTER_RETURN"));
    // No device rule yet: the backend is made before any GPU device is known.
    self->router_ = Router(pennon_platform::now(), settings);
    Router& router = self->router_;
    router.around().viewport_pixels = std::uint64_t{self->width_} * self->height_;
    router.around().raster_threads = std::max<std::uint64_t>(engine::raster_threads(), 1);
    router.tell_return();
    if (router.pin() != Route::Auto) {
        PENNON_INFO(kTarget, "PENNON_ROUTE: frames go to the {}", route_name(router.pin()));
    }
    if (router.pin() == Route::Cpu) self->raster_off_ = "PENNON_ROUTE=cpu";

    // The GPU's memory counts as the system's RAM: there is no GPU memory of
    // our own here.
    self->memory_is_ram_ = true;
    self->machine_memory_ = pennon_platform::physical_memory();
    if (cache_folder) remember_gpu_verdicts(*cache_folder);
    return self;
}

HybridRenderBackend::~HybridRenderBackend() {
    if (cpu_) cpu_->wait();
}

std::optional<std::string> HybridRenderBackend::gpu_ok_for() const {
    if (raster_off_) return raster_off_;
    return std::string(kNoGpu);
}

std::optional<std::string> HybridRenderBackend::make_gpu_side_now() { return std::string(kNoGpu); }

bool HybridRenderBackend::memory_tight_for_frame() const {
    if (pennon_memory::memory_ceiling::level() != 0 || os_memory_ != OsMemory::Fine) return true;
    if (!machine_memory_ || *machine_memory_ == 0) return false;
    const std::uint64_t in_use = BITMAP_BYTES.load(std::memory_order_relaxed);
    const std::uint64_t share = *machine_memory_ > 6 * GiB ? *machine_memory_ / 12 : *machine_memory_ / 32;
    return in_use > share;
}

void HybridRenderBackend::give_back_cpu_pixels(Instant now, bool memory_tight) {
    const std::uint64_t bytes = BITMAP_BYTES.load(std::memory_order_relaxed);
    cpu_pixels_peak_ = std::max(cpu_pixels_peak_, bytes);
    const std::uint64_t moved = bytes > cpu_pixels_last_ ? bytes - cpu_pixels_last_ : cpu_pixels_last_ - bytes;
    if (moved >= MiB + 1 || !cpu_pixels_changed_) {
        cpu_pixels_last_ = bytes;
        cpu_pixels_changed_ = now;
    }
    const std::uint64_t margin = std::max(cpu_pixels_peak_ / 4, 32 * MiB);
    if (cpu_pixels_peak_ >= bytes + margin && memory_tight && now - *cpu_pixels_changed_ >= seconds(2)) {
        const double less = static_cast<double>(cpu_pixels_peak_ - bytes) / static_cast<double>(MiB);
        cpu_pixels_peak_ = bytes;
        PENNON_DEBUG(kTarget, "The CPU side's pixels take {} MB less than lately: giving the memory back", less);
        pennon_memory::memory_return::give_back("caches were let go of");
    }
}

void HybridRenderBackend::submit_frame(swf::Color clear, pennon_render::CommandList commands,
                                       std::vector<pennon_render::BitmapCacheEntry> caches) {
    // A. Start of the frame.
    if (meshes_remade_) ++meshes_remade_total_;
    meshes_remade_ = false;
    skipped_frame_ = false;
    kept_commands_.reset();
    // Below a draw scale of 1 frames would be drawn smaller; nothing here lowers
    // the scale, so every frame is drawn at window size.
    const Instant now = pennon_platform::now();
    frame_started_ = now;

    // B. Loads in flight and the frame interval.
    watch_loads(router_, now, loads_in_flight_);
    loads_began_ = router_.around().loads_began;

    // C. Memory.
    const bool tight = memory_tight_for_frame();
    give_back_cpu_pixels(now, tight);

    // D. Whole frames.
    const bool counting = whole_frames_left_ != 0;
    if (counting) --whole_frames_left_;
    const bool whole = counting || redraw_whole_;
    if (whole) {
        redraw_whole_ = false;
        cpu_->forget_last_drawn();
        window_holds_frame_ = false;
    }

    // F. The work figures, on the CPU side without a pin.
    last_estimate_.reset();
    const bool pinned = router_.pin() != Route::Auto;
    float estimate_ms = 0.0f;
    if (router_.side() == Side::Cpu && !pinned) {
        const Instant before = pennon_platform::now();
        last_estimate_ = cpu_->estimate(clear, commands, caches);
        estimate_ms = ms_between(before, pennon_platform::now());
    }

    // H. The previous picture of the raster thread.
    const bool threaded = cpu_->on_raster_thread();
    if (threaded && (router_.side() == Side::Gpu || !whole)) show_drawn();
    note_cpu_time();

    // I. Rasterizing panicked: such frames are asked of the GPU when it may draw.
    bool to_gpu = router_.side() == Side::Gpu || (router_.pin() == Route::Gpu && !raster_off_);
    if (cpu_->take_panicked() && !gpu_ok_for()) to_gpu = true;

    // J. Before drawing: the triggers that prepare the GPU side ahead, and the
    // decision. A move to the GPU needs its side made first.
    bool decided_before = false;
    BeforeDrawingOutcome routed;
    if (!to_gpu) {
        BeforeDrawing before;
        before.estimate = last_estimate_;
        before.gpu_reason = gpu_ok_for();
        before.prepare = [this](bool, bool) { return std::pair{make_gpu_side_or_say(), 0.0f}; };
        routed = route_before_drawing(router_, before, now);
        decided_before = routed.decided;
        to_gpu = routed.to_gpu;
    }

    // K. A frame asked of the GPU needs the GPU side, which can't be made here.
    if (to_gpu && !raster_off_) make_gpu_side_or_say();
    largest_frame_texture_ = 0;

    // L. A CPU frame.
    if (frame_unmade_) {
        frame_unmade_ = false;
        caches_lost_ = true;
        return;
    }
    drew_on_gpu_ = false;
    const Instant drawing = pennon_platform::now();
    cpu_->submit_frame(clear, std::move(commands), std::move(caches));
    // The frame's CPU time as the router weighs it; the drawing time of an
    // inline frame reaches it with the CPU frame timing instead.
    CpuFrameNote note;
    note.ms = estimate_ms + routed.cpu_prepare_ms + (threaded ? ms_between(drawing, pennon_platform::now()) : 0.0f);
    note.prepare_ms = routed.apart_prepare_ms;
    note.jump = routed.jump;
    note.estimate = last_estimate_;
    note.in_load = router_.load_stretch_open();
    router_.note_cpu_frame(note, now);
    // The main thread's share of the frame's time; an inline frame's drawing is its rasterizing.
    cpu_timing_.add_main_ms(note.ms);
    ++router_.around().cpu_frames;
    if (!threaded || whole) show_drawn();
    if (!threaded) note_cpu_time();

    // The decision after the frame, unless it was asked before drawing.
    if (!decided_before) {
        const auto decision = router_.decide(last_estimate_, gpu_ok_for(), now);
        if (decision && decision->side == Side::Cpu && router_.side() == Side::Gpu) {
            router_.switch_to(Side::Cpu, now, decision->reason);
            // A hopeless GPU side is let go of by the GPU side's release.
            router_.mark_hopeless_after_leave();
        } else if (decision && decision->side == Side::Gpu && router_.side() == Side::Cpu && make_gpu_side_or_say()) {
            router_.switch_to(Side::Gpu, now, decision->reason);
        }
    }
    scene_changed_ = false;
}

bool HybridRenderBackend::make_gpu_side_or_say() {
    if (raster_off_) return false;
    if (auto why = make_gpu_side_now()) {
        PENNON_WARN(kTarget, "Couldn't make the GPU side, drawing on the CPU: {}", *why);
        raster_off_ = "the GPU side couldn't be made";
        return false;
    }
    return true;
}

void HybridRenderBackend::show_drawn() {
    cpu_->wait();
    const auto regions = cpu_->take_drawn_regions();
    if (regions.empty()) return;
    const auto& frame = cpu_->framebuffer();
    std::lock_guard lock(frame->lock);
    const std::uint32_t w = frame->width;
    const std::uint32_t h = frame->height;
    std::vector<engine::PixelRect> rects;
    if (drawn_whole(regions, w, h)) {
        rects.push_back({0, 0, w, h});
    } else {
        rects = regions;
    }
    const Instant start = pennon_platform::now();
    if (picture_hook_) {
        picture_hook_(frame->pixels, w, h, rects);
    } else if (leave_window_) {
        if (not_shown_ != std::numeric_limits<std::uint32_t>::max()) ++not_shown_;
    } else if (window_target_ != nullptr) {
        const UploadStats stats =
            upload_picture(*window_target_, upload_settings_, frame->pixels, w, h, rects, said_format_);
        uploaded_bytes_ += stats.bytes;
    }
    for (const auto& r : rects) shown_pixels_ += std::uint64_t{r.width} * r.height;
    window_holds_frame_ = false;
    pending_show_ms_ += ms_between(start, pennon_platform::now());
}

HybridRenderBackend::Inspect HybridRenderBackend::inspect() const {
    return Inspect{router_.side(),
                   router_.pin(),
                   router_.old(),
                   router_.return_mode(),
                   raster_off_,
                   drew_on_gpu_,
                   window_holds_frame_,
                   whole_frames_left_,
                   not_shown_,
                   shown_pixels_,
                   uploaded_bytes_,
                   cpu_pixels_peak_,
                   last_estimate_.has_value()};
}

// --- the rest of RenderBackend: the CPU side's own ---

pennon_render::ViewportSize HybridRenderBackend::viewport_dimensions() const { return cpu_->viewport_dimensions(); }

void HybridRenderBackend::set_viewport_dimensions(pennon_render::ViewportSize size) {
    const auto before = cpu_->viewport_dimensions();
    cpu_->set_viewport_dimensions(size);
    const auto after = cpu_->viewport_dimensions();
    if (after.width != before.width || after.height != before.height) whole_frames_left_ = 3;
    width_ = after.width;
    height_ = after.height;
    router_.around().viewport_pixels = std::uint64_t{width_} * height_;
}

pennon_render::ShapeHandle HybridRenderBackend::register_shape(const pennon_render::DistilledShape& shape,
                                                               pennon_render::BitmapSource& bitmaps) {
    return cpu_->register_shape(shape, bitmaps);
}

std::unique_ptr<pennon_render::SyncHandle> HybridRenderBackend::render_offscreen(pennon_render::BitmapHandle target,
                                                                                 pennon_render::CommandList commands,
                                                                                 pennon_render::StageQuality quality,
                                                                                 pennon_render::PixelRegion region) {
    return cpu_->render_offscreen(std::move(target), std::move(commands), quality, region);
}

std::unique_ptr<pennon_render::SyncHandle> HybridRenderBackend::apply_filter(
    pennon_render::BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
    std::pair<std::uint32_t, std::uint32_t> size, pennon_render::BitmapHandle dest,
    std::pair<std::uint32_t, std::uint32_t> dest_point, const pennon_render::Filter& filter) {
    return cpu_->apply_filter(std::move(source), point, size, std::move(dest), dest_point, filter);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_empty_texture(
    std::uint32_t width, std::uint32_t height) {
    return cpu_->create_empty_texture(width, height);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_texture_for_draw(
    std::uint32_t width, std::uint32_t height) {
    return cpu_->create_texture_for_draw(width, height);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::register_bitmap(
    pennon_render::Bitmap bitmap) {
    return cpu_->register_bitmap(std::move(bitmap));
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::register_text_bitmap(
    pennon_render::Bitmap bitmap) {
    return cpu_->register_text_bitmap(std::move(bitmap));
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::register_bitmap_drawn_only(
    pennon_render::Bitmap bitmap) {
    return cpu_->register_bitmap_drawn_only(std::move(bitmap));
}

std::expected<void, pennon_render::Error> HybridRenderBackend::update_texture(const pennon_render::BitmapHandle& handle,
                                                                              pennon_render::Bitmap bitmap,
                                                                              pennon_render::PixelRegion region) {
    return cpu_->update_texture(handle, std::move(bitmap), region);
}

std::expected<std::unique_ptr<pennon_render::Context3D>, pennon_render::Error> HybridRenderBackend::create_context3d(
    pennon_render::Stage3DProfile profile) {
    return cpu_->create_context3d(profile);
}

void HybridRenderBackend::set_quality(pennon_render::StageQuality quality) { cpu_->set_quality(quality); }

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_frame_texture(
    std::uint32_t width, std::uint32_t height) {
    largest_frame_texture_ = std::max({largest_frame_texture_, width, height});
    return cpu_->create_frame_texture(width, height);
}

std::expected<pennon_pixel_bender::PixelBenderShaderHandle, pennon_render::Error>
HybridRenderBackend::compile_pixelbender_shader(pennon_pixel_bender::PixelBenderShader shader) {
    return cpu_->compile_pixelbender_shader(std::move(shader));
}

std::expected<pennon_render::PixelBenderRunResult, pennon_render::Error> HybridRenderBackend::run_pixelbender_shader(
    const pennon_pixel_bender::PixelBenderShaderHandle& shader,
    std::span<const pennon_render::PixelBenderShaderArgument> args, const pennon_render::PixelBenderOutput& output) {
    return cpu_->run_pixelbender_shader(shader, args, output);
}

std::expected<void, pennon_render::Error> HybridRenderBackend::resolve_sync_handle(
    std::unique_ptr<pennon_render::SyncHandle> handle, pennon_render::PixelReadback readback) {
    return cpu_->resolve_sync_handle(std::move(handle), readback);
}

void HybridRenderBackend::finish_frame_in_flight() { cpu_->wait(); }
void HybridRenderBackend::set_resizing(bool resizing) { cpu_->set_resizing(resizing); }
void HybridRenderBackend::set_loads_in_flight(std::uint32_t loads) { loads_in_flight_ = loads; }

void HybridRenderBackend::set_partial_redraw(bool on) {
    partial_redraw_ = on;
    cpu_->set_partial_redraw(on);
}

void HybridRenderBackend::note_skipped_frame() {
    skipped_frame_ = true;
    cpu_->note_skipped_frame();
    show_drawn();
    note_cpu_time();
}

void HybridRenderBackend::note_cpu_time() {
    cpu_timing_.add_show_ms(take_pending_show_ms());
    CpuTimingCalls calls;
    calls.gpu_ok = [this](bool) { return !gpu_ok_for().has_value(); };
    calls.govern = [this](Instant at, bool refused, float ms) {
        govern(governor_, changes_, router_, Side::Cpu, at, !refused, ms);
    };
    cpu_timing_.note(router_, cpu_->take_raster_ms(), cpu_->on_raster_thread(), calls);
}

void HybridRenderBackend::release_unused(bool movie_hidden) { cpu_->release_unused(movie_hidden); }
bool HybridRenderBackend::is_filter_supported(const pennon_render::Filter& filter) const {
    return cpu_->is_filter_supported(filter);
}
bool HybridRenderBackend::is_short_of_memory() const { return cpu_->is_short_of_memory(); }
bool HybridRenderBackend::draws_same_as_last(const pennon_render::CommandList& commands) const {
    return cpu_->draws_same_as_last(commands);
}

std::string HybridRenderBackend::route_summary() const {
    return fmt::format("{} frames on the CPU{}", router_.around().cpu_frames,
                       raster_off_ ? fmt::format(" ({})", *raster_off_) : std::string());
}

std::string HybridRenderBackend::debug_info() const {
    return fmt::format("Renderer: hybrid, frames on the {}\n{}", side_name(router_.side()), cpu_->debug_info());
}

std::optional<pennon_render::PerfReport> HybridRenderBackend::take_perf_report() { return cpu_->take_perf_report(); }
pennon_render::RedrawStats HybridRenderBackend::take_redraw_stats() { return cpu_->take_redraw_stats(); }

}  // namespace pennon_render_software::hybrid

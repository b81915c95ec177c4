#include "render/software/hybrid/hybrid_backend.hpp"

#include "render/filters.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"
#include "memory/memory_return.hpp"
#include "memory/player_registry.hpp"
#include "platform/memory.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/backend/cpus.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/hybrid/draw_scale/govern.hpp"
#include "render/software/hybrid/draw_scale/moves_shown.hpp"
#include "render/software/hybrid/gpu_side/leave_gpu.hpp"
#include "render/software/hybrid/memory/router_hooks.hpp"
#include "render/software/hybrid/memory/texture_idle.hpp"
#include "render/software/hybrid/notes/device_notes.hpp"
#include "render/software/hybrid/router/before_drawing.hpp"
#include "render/software/hybrid/router/load_watch.hpp"

namespace pennon_render_software::hybrid {

namespace {

using pennon_platform::Instant;
using std::chrono::seconds;

constexpr std::string_view kHybridBackendTarget = "pennon_render_software::hybrid";
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
constexpr std::string_view kNoGpu = "no GPU device for the window";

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

// The first filter of the frame's caches that the GPU side does not draw.
std::optional<std::string_view> gpu_undrawn_filter(const std::vector<pennon_render::BitmapCacheEntry>& caches) {
    for (const auto& entry : caches)
        for (const auto& filter : entry.filters)
            if (filter && std::holds_alternative<swf::types::ConvolutionFilter>(filter->value))
                return "a ConvolutionFilter";
    return std::nullopt;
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
        PENNON_INFO(kHybridBackendTarget, "PENNON_ROUTER_OLD: the router's old ways for {}", settings.old.debug());
    }
    settings.return_mode = parse_return(env_text("PENNON_ROUTER_RETURN"));
    // No device rule yet: the backend is made before any GPU device is known.
    self->router_ = Router(pennon_platform::now(), settings);
    Router& router = self->router_;
    router.around().viewport_pixels = std::uint64_t{self->width_} * self->height_;
    router.around().raster_threads = std::max<std::uint64_t>(engine::raster_threads(), 1);
    router.tell_return();
    if (router.pin() != Route::Auto) {
        PENNON_INFO(kHybridBackendTarget, "PENNON_ROUTE: frames go to the {}", route_name(router.pin()));
    }
    if (router.pin() == Route::Cpu) self->raster_off_ = "PENNON_ROUTE=cpu";

    // The GPU's memory counts as the system's RAM: there is no GPU memory of
    // our own here.
    self->memory_is_ram_ = true;
    self->machine_memory_ = pennon_platform::physical_memory();
    self->memory_ =
        std::make_unique<BackendMemory>(self->memory_is_ram_, self->machine_memory_, SystemReaders::from_proc());
    self->memory_->read_system_elsewhere(
        [worker = &self->frame_worker_](std::move_only_function<void()> job) { worker->post(std::move(job)); });
    if (cache_folder) remember_gpu_verdicts(*cache_folder);
    self->cache_folder_ = std::move(cache_folder);
    return self;
}

HybridRenderBackend::~HybridRenderBackend() {
    frame_worker_.wait_idle();
    if (cpu_) cpu_->wait();
}

BackendMemory::Frame HybridRenderBackend::memory_frame(Instant now) {
    BackendMemory::Frame f;
    f.now = now;
    reach_router(f, router_);
    f.raster_off = raster_off_;
    f.frames_on_cpu = router_.side() == Side::Cpu;
    f.width = width_;
    f.height = height_;
    f.side_exists = gpu_.side.has_value();
    f.refused_lately = gpu_.refused_lately;
    f.memory_refusals = gpu_.memory_refusals;
    f.keep_gpu_side = keep_gpu_side_;
    f.trim_kept_gpu = [this](std::string_view why, bool force) { trim_kept_gpu(why, force); };
    if (const auto* d = gpu_.device.get()) {
        f.device_lost = d->lost->load();
        f.ran_out_at = d->ran_out_at();
        f.device_report = d->memory_report;
        f.our_gpu_count = d->memory->in_use();
        const auto [w, h] = drawn_size(width_, height_, draw_scale_);
        f.picture_fits = [d, bytes = std::uint64_t{w} * h * 4] {
            return pennon_render_gpu::ceiling_admits_band(*d, bytes, false, std::uint64_t{64} << 20);
        };
    }
    return f;
}

std::optional<std::string> HybridRenderBackend::gpu_ok_for() {
    if (raster_off_) return raster_off_;
    if (!gpu_.device) return std::string(kNoGpu);
    return memory_->gpu_ok_for(memory_frame(frame_started_), false);
}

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
        PENNON_DEBUG(kHybridBackendTarget, "The CPU side's pixels take {} MB less than lately: giving the memory back",
                     less);
        pennon_memory::memory_return::give_back("caches were let go of");
    }
}

void HybridRenderBackend::submit_frame(swf::Color clear, pennon_render::CommandList commands,
                                       std::vector<pennon_render::BitmapCacheEntry> caches) {
    // Moves of this frame reach the GUI's change board.
    const MovesShown moves_shown(changes_, router_);
    // A. Start of the frame.
    if (meshes_remade_) ++meshes_remade_total_;
    meshes_remade_ = false;
    skipped_frame_ = false;
    drop_kept_commands();
    // Below a draw scale of 1 the frame is drawn smaller and stretched to the window.
    auto unscaled = scale_to_drawn(commands);
    const Instant now = pennon_platform::now();
    frame_started_ = now;

    // B. Loads in flight and the frame interval.
    watch_loads(router_, now, loads_in_flight_);
    loads_began_ = router_.around().loads_began;

    // C. Memory.
    {
        auto frame = memory_frame(now);
        frame.release_gpu_now = [this](std::string_view why) {
            release_gpu_now(why);
            return gpu_.side.has_value();
        };
        memory_->check_os_memory(frame);
    }
    if (router_.side() == Side::Cpu && gpu_.device) {
        memory_->see_gpu_out_of_memory(gpu_.device->ran_out_at(), gpu_.memory_refusals, now);
    }
    os_memory_ = memory_->os().os_memory();
    const bool tight = memory_tight_for_frame();
    give_back_cpu_pixels(now, tight);

    // D. Whole frames.
    // A window target made anew is empty: only a whole picture fills it.
    if (window_target_ != nullptr && window_target_->needs_whole()) {
        window_target_->took_whole();
        redraw_whole_ = true;
    }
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

    // A lost device is let go of first: frames go to the CPU at once.
    let_go_of_lost_device();
    poll_advanced(now);
    poll_fetch(now);
    give_back(now);
    work_warm_up();
    gpu_.handed_over->drain(now);

    // I. Rasterizing panicked: such frames are asked of the GPU when it may draw.
    const bool panicked = cpu_->take_panicked();
    // A pin to the GPU holds while the GPU may draw (there is a device and room).
    bool to_gpu = router_.side() == Side::Gpu || (router_.pin() == Route::Gpu && !gpu_ok_for());
    if (panicked && !gpu_ok_for()) to_gpu = true;

    // J. Before drawing: the triggers that prepare the GPU side ahead, and the
    // decision. A move to the GPU needs its side made first.
    bool decided_before = false;
    BeforeDrawingOutcome routed;
    if (!to_gpu) {
        BeforeDrawing before;
        before.estimate = last_estimate_;
        before.gpu_reason = gpu_ok_for();
        before.prepare = [this, &commands, &caches](bool urgent, bool keep) {
            return prepare_gpu(commands, caches, urgent, keep);
        };
        routed = route_before_drawing(router_, before, now);
        decided_before = routed.decided;
        to_gpu = routed.to_gpu;
    }

    // A frame the GPU would draw without one of its filters goes to the CPU
    // while the router is free to choose; a pin keeps it on the GPU.
    if (to_gpu && !pinned && !panicked) {
        if (auto filter = gpu_undrawn_filter(caches)) {
            to_gpu = false;
            if (!said_gpu_undrawn_) {
                said_gpu_undrawn_ = true;
                PENNON_INFO(kHybridBackendTarget, "A frame with {} draws on the CPU: the GPU side does not draw it",
                            *filter);
            }
        }
    }

    // K. A frame asked of the GPU draws there unless its frame textures pass
    // the device's limit, or the kept side would draw the frame textures the
    // render made (the render core's flag, set on this thread).
    const bool too_big = gpu_.device && largest_frame_texture_ > gpu_.device->limits.max_texture_dimension_2d;
    largest_frame_texture_ = 0;
    const bool frame_textures = keep_gpu_side_ && pennon_memory::memory_transient::drawn();
    // A frame asked of the GPU only because rasterizing panicked draws there all the same.
    const bool panic_only = panicked && router_.side() == Side::Cpu;
    // A frame held on the CPU by these rules takes no decision after it.
    bool held_on_cpu = false;
    // A lost window device draws nothing until the window's device set is replaced.
    if (gpu_.device && gpu_.device->lost->load()) to_gpu = false;
    // The blank-frame self-check compares this frame as the CPU draws it.
    if (to_gpu && memory_->self_check() && memory_->self_check()->take_cpu_frame()) {
        to_gpu = false;
        held_on_cpu = true;
    }
    if (to_gpu && !panic_only && (frame_textures || too_big)) {
        // The side is made now for the frames that follow.
        if (frame_textures && !gpu_.side && !raster_off_) prepare_gpu(commands, caches, true, false);
        to_gpu = false;
        held_on_cpu = true;
    }
    if (to_gpu && !raster_off_ && !frame_unmade_) {
        if (!gpu_.side) prepare_gpu(commands, caches, true, false);
        if (!raster_off_ && draw_gpu_frame(clear, commands, caches)) {
            if (router_.side() == Side::Cpu) {
                if (panicked) router_.switch_uncounted(now);
                else if (router_.pin() == Route::Gpu) router_.switch_to(Side::Gpu, now, "PENNON_ROUTE=gpu");
            }
            drew_on_gpu_ = true;
            scene_changed_ = false;
            if (unscaled) kept_commands_ = std::move(unscaled);
            // The decision after the frame, unless it was asked before drawing.
            if (!decided_before) {
                const auto decision = router_.decide(last_estimate_, gpu_ok_for(), now);
                if (decision && decision->side == Side::Cpu && router_.side() == Side::Gpu)
                    leave_gpu_for(decision->reason, now);
            }
            blank_check_after_frame(clear);
            stay_.count(router_.side_since());
            apply_scale();
            return;
        }
    }
    if (router_.side() == Side::Gpu && (raster_off_ || !gpu_.side))
        router_.switch_to(Side::Cpu, now, raster_off_ ? *raster_off_ : std::string("the GPU side couldn't draw"));
    // The window shows a GPU picture: the CPU side draws its next frame whole.
    if (drew_on_gpu_) cpu_->forget_last_drawn();
    // Caches whose CPU pixels went for the GPU would draw as nothing here: they
    // are lost and this frame is not drawn, the next draws them again.
    if (!let_go_caches_.empty() || !released_caches_.empty()) {
        lose_caches();
        frame_unmade_ = true;
    }

    // L. A CPU frame.
    close_idle_trial(now);
    if (frame_unmade_) {
        frame_unmade_ = false;
        caches_lost_ = true;
        memory_->after_frame(memory_frame(now));
        apply_scale();
        return;
    }
    drew_on_gpu_ = false;
    kept_commands_ = std::move(unscaled);
    const Instant drawing = pennon_platform::now();
    cpu_->submit_frame(clear, std::move(commands), std::move(caches));
    gpu_.last_cpu_ms = ms_between(drawing, pennon_platform::now());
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
    if (!decided_before && !held_on_cpu) {
        const auto decision = router_.decide(last_estimate_, gpu_ok_for(), now);
        if (decision && decision->side == Side::Cpu && router_.side() == Side::Gpu) {
            leave_gpu_for(decision->reason, now);
        } else if (decision && decision->side == Side::Gpu && router_.side() == Side::Cpu && make_gpu_side_or_say()) {
            router_.switch_to(Side::Gpu, now, decision->reason);
        }
    }

    blank_check_after_frame(clear);

    // M. The stay's frames.
    stay_.count(router_.side_since());

    // N. End of the frame.
    memory_->after_frame(memory_frame(now));
    scene_changed_ = false;
    apply_scale();
}

void HybridRenderBackend::leave_gpu_for(std::string_view reason, Instant now) {
    lose_caches();
    leave_gpu(router_, gpu_.side ? &gpu_.side->gpu_frames : nullptr, now, reason, [this](std::string_view why) {
        release_gpu_now(why);
        note_gpu_count();
    });
}

bool HybridRenderBackend::make_gpu_side_or_say() {
    if (raster_off_) return false;
    if (auto why = make_gpu_side_now()) {
        PENNON_WARN(kHybridBackendTarget, "Couldn't make the GPU side, drawing on the CPU: {}", *why);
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
    compare_cpu_cells(frame->pixels, w, h);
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

pennon_render::ViewportSize HybridRenderBackend::viewport_dimensions() const {
    // The window's size: a frame drawn smaller is scaled down on the way in.
    auto size = cpu_->viewport_dimensions();
    size.width = width_;
    size.height = height_;
    return size;
}

void HybridRenderBackend::set_viewport_dimensions(pennon_render::ViewportSize size) {
    const auto before = viewport_dimensions();
    cpu_->set_viewport_dimensions(size);
    const auto after = cpu_->viewport_dimensions();
    if (after.width != before.width || after.height != before.height) whole_frames_left_ = 3;
    width_ = after.width;
    height_ = after.height;
    router_.around().viewport_pixels = std::uint64_t{width_} * height_;
    if (after.width != before.width || after.height != before.height) {
        if (gpu_.side) gpu_.side->forget_frames();
        if (gpu_.presenter) {
            gpu_.presenter->set_viewport(width_, height_);
            gpu_.presenter->target_mut().resize(width_, height_);
        }
    }
    if (gpu_.side) {
        const auto [w, h] = drawn_size(width_, height_, draw_scale_);
        gpu_.side->renderer->set_viewport_dimensions({w, h, after.scale_factor});
    }
    // Drawn below the window's size: the drawn size follows the new window.
    if (draw_scale_ < 1.0f) {
        const auto [w, h] = drawn_size(width_, height_, draw_scale_);
        cpu_->set_viewport_dimensions({w, h, after.scale_factor});
        router_.around().viewport_pixels = std::uint64_t{w} * h;
        if (gpu_.presenter) gpu_.presenter->target_mut().resize(w, h);
    }
}

std::unique_ptr<pennon_render::SyncHandle> HybridRenderBackend::apply_filter(
    pennon_render::BitmapHandle source, std::pair<std::uint32_t, std::uint32_t> point,
    std::pair<std::uint32_t, std::uint32_t> size, pennon_render::BitmapHandle dest,
    std::pair<std::uint32_t, std::uint32_t> dest_point, const pennon_render::Filter& filter) {
    if (const auto* s = std::get_if<pennon_render::ShaderFilter>(&filter.value); s && !compiled_on_cpu(s->shader))
        return apply_shader_filter_on_gpu(std::move(source), point, size, std::move(dest), dest_point, filter);
    return cpu_->apply_filter(std::move(source), point, size, std::move(dest), dest_point, filter);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_empty_texture(
    std::uint32_t width, std::uint32_t height) {
    auto made = cpu_->create_empty_texture(width, height);
    if (made) memory_->note_cache(*made);
    return made;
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

void HybridRenderBackend::set_quality(pennon_render::StageQuality quality) {
    quality_ = quality;
    cpu_->set_quality(quality);
    if (gpu_.side) gpu_.side->renderer->set_quality(quality);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_frame_texture(
    std::uint32_t width, std::uint32_t height) {
    largest_frame_texture_ = std::max({largest_frame_texture_, width, height});
    return cpu_->create_frame_texture(width, height);
}

std::expected<void, pennon_render::Error> HybridRenderBackend::resolve_sync_handle(
    std::unique_ptr<pennon_render::SyncHandle> handle, pennon_render::PixelReadback readback) {
    return cpu_->resolve_sync_handle(std::move(handle), readback);
}

void HybridRenderBackend::finish_frame_in_flight() { cpu_->wait(); }
void HybridRenderBackend::set_loads_in_flight(std::uint32_t loads) { loads_in_flight_ = loads; }

void HybridRenderBackend::note_cpu_time() {
    cpu_timing_.add_show_ms(take_pending_show_ms());
    CpuTimingCalls calls;
    calls.gpu_ok = [this](bool) { return !gpu_ok_for().has_value(); };
    calls.govern = [this](Instant at, bool refused, float ms) {
        govern(governor_, changes_, router_, Side::Cpu, at, !refused, ms);
    };
    cpu_timing_.note(router_, cpu_->take_raster_ms(), cpu_->on_raster_thread(), calls);
}

void HybridRenderBackend::release_unused(bool movie_hidden) {
    cpu_->release_unused(movie_hidden);
    if (!gpu_.side) return;
    if (movie_hidden) {
        if (keep_gpu_side_) {
            trim_kept_gpu("the movie isn't shown", false);
        } else {
            release_gpu_now("the movie isn't shown");
        }
        return;
    }
    const Instant now = pennon_platform::now();
    if (const auto idle = texture_idle::idle()) gpu_.side->let_go_idle(now, *idle);
    const Instant last = gpu_.side->last_gpu_frame.value_or(gpu_.side->last_used);
    if (now >= last && now - last >= seconds(60) && now - gpu_.side->last_used >= seconds(60)) {
        if (keep_gpu_side_) {
            trim_kept_gpu("unused for 60 s", false);
        } else {
            release_gpu_now("unused for 60 s");
        }
    }
}

bool HybridRenderBackend::take_dropped_frame() {
    const bool gpu_dropped = gpu_.side && gpu_.side->renderer->take_dropped_frame();
    return std::exchange(caches_lost_, false) || gpu_dropped;
}

}  // namespace pennon_render_software::hybrid

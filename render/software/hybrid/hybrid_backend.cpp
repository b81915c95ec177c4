/*
 * Sets up the render backend that pairs a CPU renderer with an optional GPU side, shows finished
 * CPU pictures, and feeds the memory rules that decide whether the GPU may draw. Resource calls go
 * to the CPU renderer, while size and quality changes are passed to both sides so that either can
 * take the next frame. The frame's start time, the reason in raster_off_ and the draw scale are
 * shared by most of these decisions. A finished picture is waited for before its regions and
 * pixels are read, and its show time is kept until the CPU frame timing takes it.
 */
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
#include "render/software/hybrid/frame_path/frame_ms.hpp"
#include "render/software/hybrid/gpu_side/leave_gpu.hpp"
#include "render/software/hybrid/memory/router_hooks.hpp"
#include "render/software/hybrid/memory/texture_idle.hpp"
#include "render/software/hybrid/notes/device_notes.hpp"

namespace pennon_render_software::hybrid {

namespace {

using pennon_platform::Instant;
using std::chrono::seconds;

constexpr std::string_view kHybridBackendTarget = "pennon_render_software::hybrid";
constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
// 64-bit on purpose: 6 * GiB, used by the tightness rule, is 6442450944 and wouldn't fit in 32
// bits.
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
constexpr std::string_view kNoGpu = "no GPU device for the window";

std::uint32_t scaled_side(std::uint32_t side, float scale) {
    const double v = std::round(static_cast<double>(side) * static_cast<double>(scale));  // half away from zero
    // Written as a negated test so that NaN, which fails every comparison, ends here along with
    // zero, negative and tiny values. A 3-pixel side at scale 0.1 rounds to 0 and comes out as 1.
    if (!(v >= 1.0)) return 1;
    // Converting a double outside the range of the integer type is undefined, so large values are
    // clamped before the cast.
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// Rectangles narrower than the picture are ignored, so two halves side by side count as a partial
// drawing even though they fill it. That costs a longer rectangle list, not a wrong picture.
bool drawn_whole(std::span<const engine::PixelRect> regions, std::uint32_t width, std::uint32_t height) {
    // Whole-width bands that together cover every row.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> rows;
    for (const auto& r : regions) {
        if (r.x == 0 && r.width >= width) rows.emplace_back(r.y, std::uint64_t{r.y} + r.height);
    }
    // Sorting by first row lets one pass find gaps. For 20 rows, bands 0-10 and 8-20 pass: 8 is
    // within the 10 rows covered, which grow to 20. Bands 0-10 and 12-20 fail, since 12 is past
    // 10.
    std::sort(rows.begin(), rows.end());
    std::uint64_t covered = 0;
    for (const auto& [from, to] : rows) {
        if (from > covered) return false;
        // A band may lie inside an earlier one, so the covered height must not shrink to that
        // band's end.
        covered = std::max(covered, to);
    }
    return covered >= height;
}

std::pair<std::uint32_t, std::uint32_t> drawn_size(std::uint32_t width, std::uint32_t height, float scale) {
    // A scale of 1 or more, or NaN, gives the window's own size. At 0.5, 1921 x 1080 becomes 961 x
    // 540, because 960.5 rounds up.
    if (!(scale < 1.0f)) return {width, height};
    return {scaled_side(width, scale), scaled_side(height, scale)};
}

std::unique_ptr<HybridRenderBackend> HybridRenderBackend::with_raster_thread_bench(
    std::uint32_t width, std::uint32_t height, std::optional<std::filesystem::path> cache_folder) {
    // The constructor is private, so std::make_unique can't reach it. The object lives on the heap
    // and keeps its address when the pointer is moved, which the captured worker address below
    // relies on.
    std::unique_ptr<HybridRenderBackend> self(new HybridRenderBackend());
    // A side of 0 is raised to 1, so the renderer and the pixel count given to the router start
    // from a picture that isn't empty.
    self->width_ = std::max<std::uint32_t>(width, 1);
    self->height_ = std::max<std::uint32_t>(height, 1);
    // The CPU renderer reads its own switches: the raster thread, the
    // rasteriser, the trace and partial redraw.
    self->cpu_ = SoftwareRenderBackend::with_thread(self->width_, self->height_);
    self->choices_.partial_redraw = on_unless_zero(env_text("PENNON_PARTIAL_REDRAW"));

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
    // A reason in raster_off_ is the first thing gpu_ok_for and make_gpu_side_or_say look at, so
    // pinning to the CPU also stops a GPU side from being made through the latter.
    if (router.pin() == Route::Cpu) self->raster_off_ = "PENNON_ROUTE=cpu";

    // The GPU's memory counts as the system's RAM: there is no GPU memory of
    // our own here.
    self->machine_.memory_is_ram = true;
    self->machine_.machine_memory = pennon_platform::physical_memory();
    self->memory_ = std::make_unique<BackendMemory>(self->machine_.memory_is_ram, self->machine_.machine_memory,
                                                    SystemReaders::from_proc());
    // The memory policy gets a way to run its system reads on the frame worker. The lambda holds
    // the worker's address, so it must not be called once the backend is gone.
    self->memory_->read_system_elsewhere(
        [worker = &self->frame_worker_](std::move_only_function<void()> job) { worker->post(std::move(job)); });
    // The folder is read here before the next line moves it away; swapping the two would pass on a
    // moved-from path.
    if (cache_folder) remember_gpu_verdicts(*cache_folder);
    self->cache_folder_ = std::move(cache_folder);
    return self;
}

HybridRenderBackend::~HybridRenderBackend() {
    // Queued jobs may still use members of this object, so they are finished before any member is
    // destroyed. The CPU renderer's own work is waited for next; cpu_ is null if construction
    // stopped before it was made.
    frame_worker_.wait_idle();
    if (cpu_) cpu_->wait();
}

// Gathers what the memory policy weighs, with callbacks for what it may free. The callbacks hold
// this object and the raw device pointer, so the result is for use at once and must not outlive
// either.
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
    f.keep_gpu_side = choices_.keep_gpu_side;
    f.trim_kept_gpu = [this](std::string_view why, bool force) { trim_kept_gpu(why, force); };
    if (const auto* d = gpu_.device.get()) {
        f.device_lost = d->lost->load();
        f.ran_out_at = d->ran_out_at();
        f.device_report = d->memory_report;
        // A lost device gets no callbacks for freeing memory, so the policy has to cope with both
        // being empty.
        if (gpu_.side && !f.device_lost) {
            // The side may have been let go of before a shed calls these.
            f.release_gpu_spare = [this] {
                if (gpu_.side) gpu_.side->renderer->release_unused_memory();
            };
            f.shed_gpu_unused = [this, now]() -> std::pair<std::size_t, std::size_t> {
                if (!gpu_.side) return {0, 0};
                GpuSide& side = *gpu_.side;
                // After 10 drawn frames this passes 9. With none drawn it passes 0, since
                // subtracting would wrap to UINT64_MAX, the value trim_kept_gpu uses to drop every
                // twin.
                const auto gone = side.shed_unused_since(side.frames_drawn == 0 ? 0 : side.frames_drawn - 1, now);
                return {gone.bitmaps, gone.shapes};
            };
        }
        f.our_gpu_count = d->memory->in_use();
        const auto [w, h] = drawn_size(width_, height_, draw_scale_);
        // Four bytes for each pixel at the drawn size, not the window's: 1920 x 1080 at scale 0.5
        // asks for 960 * 540 * 4 = 2073600 bytes. The product is made in 64 bits so that a large
        // picture can't wrap.
        f.picture_fits = [d, bytes = std::uint64_t{w} * h * 4] {
            return pennon_render_gpu::ceiling_admits_band(*d, bytes, false, std::uint64_t{64} << 20);
        };
    }
    return f;
}

// An empty answer means the GPU may draw; otherwise the text is the reason it may not. The cheap
// refusals come first, and the memory rules are asked with the frame's start time rather than the
// present moment.
std::optional<std::string> HybridRenderBackend::gpu_ok_for() {
    if (raster_off_) return raster_off_;
    if (!gpu_.device) return std::string(kNoGpu);
    return memory_->gpu_ok_for(memory_frame(frame_started_), gpu_only_lately(frame_started_));
}

bool HybridRenderBackend::memory_tight_for_frame() const {
    // Pressure seen by the memory ceiling or the system settles it, whatever our own bitmaps take.
    // The share below matters only when both are calm, and an unknown machine size then counts as
    // not tight.
    if (pennon_memory::memory_ceiling::level() != 0 || machine_.os_memory != OsMemory::Fine) return true;
    if (!machine_.machine_memory || *machine_.machine_memory == 0) return false;
    const std::uint64_t in_use = BITMAP_BYTES.load(std::memory_order_relaxed);
    // Larger machines allow a larger share: 8 GiB gives about 682 MiB, while 4 GiB gives 128 MiB.
    // Exactly 6 GiB still falls under the smaller share, 192 MiB.
    const std::uint64_t share =
        *machine_.machine_memory > 6 * GiB ? *machine_.machine_memory / 12 : *machine_.machine_memory / 32;
    return in_use > share;
}

void HybridRenderBackend::give_back_cpu_pixels(Instant now, bool memory_tight) {
    const std::uint64_t bytes = BITMAP_BYTES.load(std::memory_order_relaxed);
    cpu_pixels_peak_ = std::max(cpu_pixels_peak_, bytes);
    const std::uint64_t moved = bytes > cpu_pixels_last_ ? bytes - cpu_pixels_last_ : cpu_pixels_last_ - bytes;
    // Only a change of more than 1 MiB restarts the quiet period. Smaller changes leave the
    // reference value alone, so a slow drift adds up until it counts. The first call lands here
    // too, which makes the dereference of cpu_pixels_changed_ below valid.
    if (moved >= MiB + 1 || !cpu_pixels_changed_) {
        cpu_pixels_last_ = bytes;
        cpu_pixels_changed_ = now;
    }
    // The drop must be a quarter of the peak and at least 32 MiB: a 400 MiB peak needs usage at
    // 300 MiB or less, a 40 MiB peak at 8 MiB or less. The amount must also have been steady for
    // two seconds.
    const std::uint64_t margin = std::max(cpu_pixels_peak_ / 4, 32 * MiB);
    if (cpu_pixels_peak_ >= bytes + margin && memory_tight && now - *cpu_pixels_changed_ >= seconds(2)) {
        const double less = static_cast<double>(cpu_pixels_peak_ - bytes) / static_cast<double>(MiB);
        // Lowering the peak stops the same drop from counting again at the next call. While memory
        // isn't tight the old peak stays, so the drop can still be acted on later.
        cpu_pixels_peak_ = bytes;
        PENNON_DEBUG(kHybridBackendTarget, "The CPU side's pixels take {} MB less than lately: giving the memory back",
                     less);
        pennon_memory::memory_return::give_back("caches were let go of");
    }
}

void HybridRenderBackend::leave_gpu_for(std::string_view reason, Instant now) {
    lose_caches();
    // The router code decides whether to run the callback, which lets the side go and then updates
    // the GPU count. Without a side it gets a null frame record.
    leave_gpu(router_, gpu_.side ? &gpu_.side->gpu_frames : nullptr, now, reason, [this](std::string_view why) {
        release_gpu_now(why);
        note_gpu_count();
    });
}

bool HybridRenderBackend::make_gpu_side_or_say() {
    if (raster_off_) return false;
    if (auto why = make_gpu_side_now()) {
        PENNON_WARN(kHybridBackendTarget, "Couldn't make the GPU side, drawing on the CPU: {}", *why);
        // Storing the reason makes this failure stick: while it is set, later calls return at the
        // first test instead of trying and warning again.
        raster_off_ = "the GPU side couldn't be made";
        return false;
    }
    return true;
}

void HybridRenderBackend::show_drawn() {
    // The raster thread may still be drawing, so its regions are taken only after it has finished.
    // Taking them empties the list, and a second call without a new picture returns early.
    cpu_->wait();
    const auto regions = cpu_->take_drawn_regions();
    if (regions.empty()) return;
    const auto& frame = cpu_->framebuffer();
    // Held until the function ends, so the picture hook and the upload both run under this lock. A
    // hook must not try to take it again.
    std::lock_guard lock(frame->lock);
    const std::uint32_t w = frame->width;
    const std::uint32_t h = frame->height;
    std::vector<engine::PixelRect> rects;
    // One rectangle for the whole picture also keeps the pixel count right: bands 0-10 and 8-20 at
    // width 100 would add up to 2200 instead of 2000.
    if (drawn_whole(regions, w, h)) {
        rects.push_back({0, 0, w, h});
    } else {
        rects = regions;
    }
    compare_cpu_cells(frame->pixels, w, h);
    const Instant start = pennon_platform::now();
    // The hook wins over leaving the window alone, and that wins over the window target. With none
    // of the three the picture goes nowhere, yet its pixels are still counted below.
    if (show_.picture_hook) {
        show_.picture_hook(frame->pixels, w, h, rects);
    } else if (show_.leave_window) {
        // Stops at the largest value instead of wrapping to 0.
        if (show_.not_shown != std::numeric_limits<std::uint32_t>::max()) ++show_.not_shown;
    } else if (show_.window_target != nullptr) {
        const UploadStats stats =
            upload_picture(*show_.window_target, show_.upload_settings, frame->pixels, w, h, rects, show_.said_format);
        show_.uploaded_bytes += stats.bytes;
    }
    for (const auto& r : rects) show_.shown_pixels += std::uint64_t{r.width} * r.height;
    show_.window_holds_frame = false;
    // Added up rather than replaced, as several pictures may be shown before take_pending_show_ms
    // collects and clears the sum.
    show_.pending_show_ms += ms_between(start, pennon_platform::now());
}

HybridRenderBackend::Inspect HybridRenderBackend::inspect() const {
    // The values are matched to the fields of Inspect by position. Swapping two of the same type
    // would compile and report them under each other's names.
    return Inspect{router_.side(),
                   router_.pin(),
                   router_.old(),
                   router_.return_mode(),
                   raster_off_,
                   frame_.drew_on_gpu,
                   show_.window_holds_frame,
                   frame_.whole_frames_left,
                   show_.not_shown,
                   show_.shown_pixels,
                   show_.uploaded_bytes,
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
    // The CPU renderer gets the full window size first and is read back, so the size it settled on
    // is the one stored. This undoes any reduced drawing size, which is why the last step runs
    // even when the window's size hasn't changed.
    cpu_->set_viewport_dimensions(size);
    const auto after = cpu_->viewport_dimensions();
    if (after.width != before.width || after.height != before.height) frame_.whole_frames_left = 3;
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
    // Outside the size test because the scale factor can change alone, and the GPU renderer needs
    // that too.
    if (gpu_.side) {
        const auto [w, h] = drawn_size(width_, height_, draw_scale_);
        gpu_.side->renderer->set_viewport_dimensions({w, h, after.scale_factor});
    }
    // Drawn below the window's size: the drawn size follows the new window.
    if (draw_scale_ < 1.0f) {
        // For a 1920 x 1080 window at 0.5, the CPU renderer and presenter target go to 960 x 540
        // and the router weighs 518400 pixels. width_, height_ and the presenter's viewport keep
        // the window's size.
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
    // A shader filter goes to the GPU side unless its shader was compiled on the CPU side. Other
    // filters, and shaders compiled there, stay with the CPU renderer.
    if (const auto* s = std::get_if<pennon_render::ShaderFilter>(&filter.value); s && !compiled_on_cpu(s->shader))
        return apply_shader_filter_on_gpu(std::move(source), point, size, std::move(dest), dest_point, filter);
    return cpu_->apply_filter(std::move(source), point, size, std::move(dest), dest_point, filter);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_empty_texture(
    std::uint32_t width, std::uint32_t height) {
    auto made = cpu_->create_empty_texture(width, height);
    // Only a texture that was really made is noted with the memory policy; an error goes back to
    // the caller as it is. create_texture_for_draw makes its texture without this note.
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

std::expected<void, pennon_render::Error> HybridRenderBackend::update_texture_rows(
    const pennon_render::BitmapHandle& handle, std::span<const std::uint8_t> rgba, std::uint32_t width,
    std::uint32_t height, pennon_render::PixelRegion region) {
    return cpu_->update_texture_rows(handle, rgba, width, height, region);
}

void HybridRenderBackend::set_quality(pennon_render::StageQuality quality) {
    quality_ = quality;
    cpu_->set_quality(quality);
    if (gpu_.side) gpu_.side->renderer->set_quality(quality);
}

std::expected<pennon_render::BitmapHandle, pennon_render::Error> HybridRenderBackend::create_frame_texture(
    std::uint32_t width, std::uint32_t height) {
    // Keeps the longest single side asked for so far, not an area: 3000 x 200 records 3000. It is
    // noted before the texture is made, so a failed request counts as well.
    frame_.largest_frame_texture = std::max({frame_.largest_frame_texture, width, height});
    return cpu_->create_frame_texture(width, height);
}

std::expected<void, pennon_render::Error> HybridRenderBackend::resolve_sync_handle(
    std::unique_ptr<pennon_render::SyncHandle> handle, pennon_render::PixelReadback readback) {
    return cpu_->resolve_sync_handle(std::move(handle), readback);
}

void HybridRenderBackend::finish_frame_in_flight() { cpu_->wait(); }
void HybridRenderBackend::set_loads_in_flight(std::uint32_t loads) { loads_in_flight_ = loads; }

void HybridRenderBackend::note_cpu_time() {
    // Taking the show time resets it to zero, so each millisecond is charged to one timing only.
    cpu_timing_.add_show_ms(take_pending_show_ms());
    CpuTimingCalls calls;
    // gpu_ok_for answers with a reason for refusing, so an empty answer becomes true here. The
    // governor callback flips its flag in the same way, from refused to allowed.
    calls.gpu_ok = [this](bool) { return !gpu_ok_for().has_value(); };
    calls.govern = [this](Instant at, bool refused, float ms) {
        govern(governor_, changes_, router_, Side::Cpu, at, !refused, ms);
    };
    cpu_timing_.note(router_, cpu_->take_raster_ms(), cpu_->on_raster_thread(), calls);
}

void HybridRenderBackend::release_unused(bool movie_hidden) {
    cpu_->release_unused(movie_hidden);
    if (!gpu_.side) return;
    // A hidden movie doesn't wait for the 60-second rule. The unforced trim still obeys its own
    // limits, so repeated calls while hidden don't trim again and again.
    if (movie_hidden) {
        if (choices_.keep_gpu_side) {
            trim_kept_gpu("the movie isn't shown", false);
        } else {
            release_gpu_now("the movie isn't shown");
        }
        return;
    }
    const Instant now = pennon_platform::now();
    if (const auto idle = texture_idle::idle()) gpu_.side->let_go_idle(now, *idle);
    const Instant last = gpu_.side->last_gpu_frame.value_or(gpu_.side->last_used);
    // Both the last GPU frame and the last use must be 60 seconds old. A side whose last frame was
    // 90 seconds ago but which did other work 20 seconds ago stays.
    if (now >= last && now - last >= seconds(60) && now - gpu_.side->last_used >= seconds(60)) {
        if (choices_.keep_gpu_side) {
            trim_kept_gpu("unused for 60 s", false);
        } else {
            release_gpu_now("unused for 60 s");
        }
    }
}

bool HybridRenderBackend::take_dropped_frame() {
    // Asked before the return line so that it runs every time. Placed after the || there, a lost
    // cache would skip it and leave the renderer's report for the next call.
    const bool gpu_dropped = gpu_.side && gpu_.side->renderer->take_dropped_frame();
    return std::exchange(frame_.caches_lost, false) || gpu_dropped;
}

}  // namespace pennon_render_software::hybrid

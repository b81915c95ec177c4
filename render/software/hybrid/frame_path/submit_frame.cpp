// A frame's way through the hybrid: submit_frame and its steps, in order.
#include "render/software/hybrid/hybrid_backend.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "memory/player_registry.hpp"
#include "render/filters.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/draw_scale/moves_shown.hpp"
#include "render/software/hybrid/frame_path/frame_ms.hpp"
#include "render/software/hybrid/router/before_drawing.hpp"
#include "render/software/hybrid/router/load_watch.hpp"

namespace pennon_render_software::hybrid {

namespace {

using pennon_platform::Instant;

constexpr std::string_view kSubmitTarget = "pennon_render_software::hybrid";

// The first filter of the frame's caches that the GPU side does not draw.
std::optional<std::string_view> gpu_undrawn_filter(const std::vector<pennon_render::BitmapCacheEntry>& caches) {
    for (const auto& entry : caches)
        for (const auto& filter : entry.filters)
            if (filter && std::holds_alternative<swf::types::ConvolutionFilter>(filter->value))
                return "a ConvolutionFilter";
    return std::nullopt;
}

}  // namespace

// What submit_frame learns at a frame's start.
struct HybridRenderBackend::FrameStart {
    Instant now;
    // The frame as the movie drew it, when it was scaled to the drawn size.
    std::optional<pennon_render::CommandList> unscaled;
    // The picture is drawn whole (a new window target, a resize).
    bool whole = false;
    // PENNON_ROUTE pins the frames to a side.
    bool pinned = false;
    // The CPU side draws on its raster thread.
    bool threaded = false;
    // The time the CPU side's work figures took, ms.
    float estimate_ms = 0.0f;
};

// Where a frame goes, and what decided it.
struct HybridRenderBackend::FrameRoute {
    bool to_gpu = false;
    // Rasterizing panicked: the frame is asked of the GPU when it may draw.
    bool panicked = false;
    // The router decided before drawing: it doesn't decide after the frame.
    bool decided_before = false;
    // A rule held the frame on the CPU: no decision after it.
    bool held_on_cpu = false;
    BeforeDrawingOutcome routed;
};

void HybridRenderBackend::submit_frame(swf::Color clear, pennon_render::CommandList commands,
                                       std::vector<pennon_render::BitmapCacheEntry> caches) {
    // Moves of this frame reach the GUI's change board.
    const MovesShown moves_shown(changes_, router_);
    FrameStart start;
    start.unscaled = start_frame(commands);
    start.now = frame_started_;
    watch_frame_loads(start.now);
    weigh_memory(start.now);
    start.whole = take_whole_frame();
    go_for_gpu_only(commands, caches, start.now);
    start.pinned = router_.pin() != Route::Auto;
    // The CPU side weighs and draws Stage3D pictures as their CPU copies,
    // whose copies out of the GPU go on while the previous picture is shown.
    const bool stage3d_on_cpu = router_.side() == Side::Cpu && router_.pin() != Route::Gpu;
    if (stage3d_on_cpu) begin_stage3d_reads(commands);
    start.threaded = cpu_->on_raster_thread();
    show_previous_picture(start);
    if (stage3d_on_cpu) stage3d_pictures_to_cpu(commands);
    start.estimate_ms = estimate_cpu_work(clear, commands, caches);
    poll_gpu_side_work(start.now);

    FrameRoute route = ask_route(commands, caches, start.now);
    keep_undrawn_filters_on_cpu(route, start, caches);
    hold_on_cpu_by_rules(route, commands, caches);
    if (route.to_gpu && submit_on_gpu(clear, commands, caches, start, route)) return;
    give_frame_to_cpu(start.now);
    close_idle_trial(start.now);
    if (drop_unmade_frame(start.now)) return;
    submit_on_cpu(clear, commands, caches, start, route);
    decide_after_cpu_frame(route, start.now);
    blank_check_after_frame(clear);
    end_frame(start.now);
}

std::optional<pennon_render::CommandList> HybridRenderBackend::start_frame(pennon_render::CommandList& commands) {
    if (frame_.meshes_remade) ++meshes_remade_total_;
    frame_.meshes_remade = false;
    frame_.skipped = false;
    // Fills of a frame that wasn't drawn: their bitmaps are drawn by none.
    stage3d_fills_.clear();
    drop_kept_commands();
    // Below a draw scale of 1 the frame is drawn smaller and stretched to the window.
    auto unscaled = scale_to_drawn(commands);
    frame_started_ = pennon_platform::now();
    return unscaled;
}

// Loads in flight and the frame interval.
void HybridRenderBackend::watch_frame_loads(Instant now) {
    watch_loads(router_, now, loads_in_flight_);
    loads_began_ = router_.around().loads_began;
}

void HybridRenderBackend::weigh_memory(Instant now) {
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
    machine_.os_memory = memory_->os().os_memory();
    const bool tight = memory_tight_for_frame();
    give_back_cpu_pixels(now, tight);
}

bool HybridRenderBackend::take_whole_frame() {
    // A window target made anew is empty: only a whole picture fills it.
    if (show_.window_target != nullptr && show_.window_target->needs_whole()) {
        show_.window_target->took_whole();
        frame_.redraw_whole = true;
    }
    const bool counting = frame_.whole_frames_left != 0;
    if (counting) --frame_.whole_frames_left;
    const bool whole = counting || frame_.redraw_whole;
    if (whole) {
        frame_.redraw_whole = false;
        cpu_->forget_last_drawn();
        show_.window_holds_frame = false;
    }
    return whole;
}

// The work figures, on the CPU side without a pin; the time they took.
float HybridRenderBackend::estimate_cpu_work(swf::Color clear, const pennon_render::CommandList& commands,
                                             const std::vector<pennon_render::BitmapCacheEntry>& caches) {
    last_estimate_.reset();
    if (router_.side() != Side::Cpu || router_.pin() != Route::Auto) return 0.0f;
    const Instant before = pennon_platform::now();
    last_estimate_ = cpu_->estimate(clear, commands, caches);
    return ms_between(before, pennon_platform::now());
}

// The previous picture of the raster thread.
void HybridRenderBackend::show_previous_picture(const FrameStart& start) {
    if (start.threaded && (router_.side() == Side::Gpu || !start.whole)) show_drawn();
    note_cpu_time();
}

void HybridRenderBackend::poll_gpu_side_work(Instant now) {
    // A lost device is let go of first: frames go to the CPU at once.
    let_go_of_lost_device();
    poll_advanced(now);
    poll_fetch(now);
    give_back(now);
    work_warm_up();
    gpu_.handed_over->drain(now);
}

// Before drawing: the triggers that prepare the GPU side ahead, and the
// decision. A move to the GPU needs its side made first.
HybridRenderBackend::FrameRoute HybridRenderBackend::ask_route(
    const pennon_render::CommandList& commands, const std::vector<pennon_render::BitmapCacheEntry>& caches,
    Instant now) {
    FrameRoute route;
    route.panicked = cpu_->take_panicked();
    // A pin to the GPU holds while the GPU may draw (there is a device and room).
    route.to_gpu = router_.side() == Side::Gpu || (router_.pin() == Route::Gpu && !gpu_ok_for());
    if (route.panicked && !gpu_ok_for()) route.to_gpu = true;
    if (route.to_gpu) return route;
    BeforeDrawing before;
    before.estimate = last_estimate_;
    before.gpu_reason = gpu_ok_for();
    before.prepare = [this, &commands, &caches](bool urgent, bool keep) {
        return prepare_gpu(commands, caches, urgent, keep);
    };
    route.routed = route_before_drawing(router_, before, now);
    route.decided_before = route.routed.decided;
    route.to_gpu = route.routed.to_gpu;
    return route;
}

// A frame the GPU would draw without one of its filters goes to the CPU
// while the router is free to choose; a pin keeps it on the GPU.
void HybridRenderBackend::keep_undrawn_filters_on_cpu(FrameRoute& route, const FrameStart& start,
                                                      const std::vector<pennon_render::BitmapCacheEntry>& caches) {
    if (!route.to_gpu || start.pinned || route.panicked) return;
    const auto filter = gpu_undrawn_filter(caches);
    if (!filter) return;
    route.to_gpu = false;
    if (!frame_.said_gpu_undrawn) {
        frame_.said_gpu_undrawn = true;
        PENNON_INFO(kSubmitTarget, "A frame with {} draws on the CPU: the GPU side does not draw it", *filter);
    }
}

// A frame asked of the GPU draws there unless its frame textures pass the
// device's limit, or the kept side would draw the frame textures the render
// made (the render core's flag, set on this thread).
void HybridRenderBackend::hold_on_cpu_by_rules(FrameRoute& route, const pennon_render::CommandList& commands,
                                               const std::vector<pennon_render::BitmapCacheEntry>& caches) {
    const bool too_big = gpu_.device && frame_.largest_frame_texture > gpu_.device->limits.max_texture_dimension_2d;
    frame_.largest_frame_texture = 0;
    const bool frame_textures = choices_.keep_gpu_side && pennon_memory::memory_transient::drawn();
    // A frame asked of the GPU only because rasterizing panicked draws there all the same.
    const bool panic_only = route.panicked && router_.side() == Side::Cpu;
    // A lost window device draws nothing until the window's device set is replaced.
    if (gpu_.device && gpu_.device->lost->load()) route.to_gpu = false;
    // The blank-frame self-check compares this frame as the CPU draws it.
    if (route.to_gpu && memory_->self_check() && memory_->self_check()->take_cpu_frame()) {
        route.to_gpu = false;
        route.held_on_cpu = true;
    }
    if (route.to_gpu && !panic_only && (frame_textures || too_big)) {
        // The side is made now for the frames that follow.
        if (frame_textures && !gpu_.side && !raster_off_) prepare_gpu(commands, caches, true, false);
        route.to_gpu = false;
        route.held_on_cpu = true;
    }
}

// Draws the frame on the GPU side, making the side first; false leaves it to the CPU.
bool HybridRenderBackend::submit_on_gpu(swf::Color clear, pennon_render::CommandList& commands,
                                        std::vector<pennon_render::BitmapCacheEntry>& caches, FrameStart& start,
                                        const FrameRoute& route) {
    if (raster_off_ || frame_.unmade) return false;
    if (!gpu_.side) prepare_gpu(commands, caches, true, false);
    // Stage3D copies made for the CPU are drawn by the GPU this once: filled here.
    for (auto& fill : std::exchange(stage3d_fills_, {})) fill();
    if (raster_off_ || !draw_gpu_frame(clear, commands, caches)) return false;
    const Instant now = start.now;
    if (router_.side() == Side::Cpu) {
        if (route.panicked) router_.switch_uncounted(now);
        else if (router_.pin() == Route::Gpu) router_.switch_to(Side::Gpu, now, "PENNON_ROUTE=gpu");
    }
    frame_.drew_on_gpu = true;
    frame_.scene_changed = false;
    if (start.unscaled) kept_commands_ = std::move(start.unscaled);
    // The decision after the frame, unless it was asked before drawing.
    if (!route.decided_before) {
        const auto decision = router_.decide(last_estimate_, gpu_ok_for(), now);
        if (decision && decision->side == Side::Cpu && router_.side() == Side::Gpu)
            leave_gpu_for(decision->reason, now);
    }
    blank_check_after_frame(clear);
    stay_.count(router_.side_since());
    memory_->after_frame(memory_frame(now), BackendMemory::Drain::AtNextStart);
    apply_scale();
    return true;
}

void HybridRenderBackend::give_frame_to_cpu(Instant now) {
    if (router_.side() == Side::Gpu && (raster_off_ || !gpu_.side))
        router_.switch_to(Side::Cpu, now, raster_off_ ? *raster_off_ : std::string("the GPU side couldn't draw"));
    // The window shows a GPU picture: the CPU side draws its next frame whole.
    if (frame_.drew_on_gpu) cpu_->forget_last_drawn();
    // Caches whose CPU pixels went for the GPU would draw as nothing here: they
    // are lost and this frame is not drawn, the next draws them again.
    if (!let_go_caches_.empty() || !released_caches_.empty()) {
        lose_caches();
        frame_.unmade = true;
    }
}

// A frame that isn't drawn ends here; true when it was one.
bool HybridRenderBackend::drop_unmade_frame(Instant now) {
    if (!frame_.unmade) return false;
    frame_.unmade = false;
    frame_.caches_lost = true;
    memory_->after_frame(memory_frame(now));
    apply_scale();
    return true;
}

// Draws the frame on the CPU side (taking it over) and tells the router its time.
void HybridRenderBackend::submit_on_cpu(swf::Color clear, pennon_render::CommandList& commands,
                                        std::vector<pennon_render::BitmapCacheEntry>& caches, FrameStart& start,
                                        const FrameRoute& route) {
    frame_.drew_on_gpu = false;
    kept_commands_ = std::move(start.unscaled);
    const Instant drawing = pennon_platform::now();
    stage3d_pictures_to_cpu(commands);
    for (auto& fill : std::exchange(stage3d_fills_, {})) cpu_->fill_before_drawing(std::move(fill));
    cpu_->submit_frame(clear, std::move(commands), std::move(caches));
    gpu_.last_cpu_ms = ms_between(drawing, pennon_platform::now());
    // The frame's CPU time as the router weighs it; the drawing time of an
    // inline frame reaches it with the CPU frame timing instead.
    CpuFrameNote note;
    note.ms = start.estimate_ms + route.routed.cpu_prepare_ms +
              (start.threaded ? ms_between(drawing, pennon_platform::now()) : 0.0f);
    note.prepare_ms = route.routed.apart_prepare_ms;
    note.jump = route.routed.jump;
    note.estimate = last_estimate_;
    note.in_load = router_.load_stretch_open();
    router_.note_cpu_frame(note, start.now);
    // The main thread's share of the frame's time; an inline frame's drawing is its rasterizing.
    cpu_timing_.add_main_ms(note.ms);
    ++router_.around().cpu_frames;
    if (!start.threaded || start.whole) show_drawn();
    if (!start.threaded) note_cpu_time();
}

// The decision after a CPU frame, unless it was asked before drawing or a rule held the frame.
void HybridRenderBackend::decide_after_cpu_frame(const FrameRoute& route, Instant now) {
    if (route.decided_before || route.held_on_cpu) return;
    const auto decision = router_.decide(last_estimate_, gpu_ok_for(), now);
    if (decision && decision->side == Side::Cpu && router_.side() == Side::Gpu) {
        leave_gpu_for(decision->reason, now);
    } else if (decision && decision->side == Side::Gpu && router_.side() == Side::Cpu && make_gpu_side_or_say()) {
        router_.switch_to(Side::Gpu, now, decision->reason);
    }
}

void HybridRenderBackend::end_frame(Instant now) {
    // The stay's frames.
    stay_.count(router_.side_since());
    memory_->after_frame(memory_frame(now));
    frame_.scene_changed = false;
    apply_scale();
}

}  // namespace pennon_render_software::hybrid

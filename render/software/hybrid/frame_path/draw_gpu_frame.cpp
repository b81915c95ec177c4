// The GPU frame path: the frame drawn by the GPU side into its picture, shown
// through the presenter, and queued to be timed by its completion callback.
#include <fmt/format.h>

#include "base/log.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/draw_scale/govern.hpp"
#include "render/software/hybrid/frame_path/router_feed.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kPathTarget = "pennon_render_software::hybrid";

pennon_webgpu::Texture wgpu_texture_none() { return pennon_webgpu::Texture{}; }

float path_ms_since(pennon_platform::Instant from) {
    const auto now = pennon_platform::now();
    if (now < from) return 0.0f;
    return std::chrono::duration<float, std::milli>(now - from).count();
}

}  // namespace

bool HybridRenderBackend::draw_gpu_frame(swf::Color clear, pennon_render::CommandList& commands,
                                         std::vector<pennon_render::BitmapCacheEntry>& caches) {
    // 1. The side.
    if (!gpu_.side) {
        auto why = make_gpu_side_now();
        note_gpu_count();
        if (why) {
            PENNON_WARN(kPathTarget, "Couldn't make the GPU side, drawing on the CPU: {}", *why);
            raster_off_ = "the GPU side couldn't be made";
            return false;
        }
        if (!gpu_.side) return false;
    }
    open_trial_if_pending();
    GpuSide& side = *gpu_.side;
    auto& d = *side.descriptors;
    // This frame's count: the twins it uses are stamped with it.
    ++side.frames_drawn;

    // 2. The frame's start.
    const auto start = pennon_platform::now();
    const std::uint64_t uploaded_before = pennon_render_gpu::perf::UPLOADED.load();

    // 4. Earlier frames' times.
    if (!router_.old().timing && !side.gpu_frames.empty()) {
        d.device.poll(false);
        const auto waits = recent_waits();
        const auto timed = harvest(side.gpu_frames, start, waits);
        for (const auto& t : timed) {
            if (t.left_out || !std::isfinite(t.figure_ms)) continue;
            if (!t.in_load_stretch) gpu_.last_gpu_ms = t.figure_ms;
            // The frame room weighs what the GPU took as it weighs CPU frames.
            if (!t.in_between) cpu_timing_.note_room(router_, t.figure_ms, Side::Gpu);
        }
        gpu_.gpu_frames += feed_gpu_times(router_, timed, start, [this, start](float ms) {
            govern(governor_, changes_, router_, Side::Gpu, start, !gpu_ok_for().has_value(), ms);
        });
    }

    // 5. The caches' filters in the GPU form.
    std::vector<std::vector<std::shared_ptr<const pennon_render::Filter>>> filters(caches.size());
    for (std::size_t i = 0; i < caches.size(); ++i) {
        for (const auto& f : caches[i].filters) {
            auto g = f ? filter_to_gpu(side, *f) : std::nullopt;
            if (!g) {
                if (!gpu_.said_filter_refusal) {
                    gpu_.said_filter_refusal = true;
                    PENNON_WARN(
                        kPathTarget,
                        "A filter's bitmap (a displacement map, a Pixel Bender input) got no texture on the GPU "
                        "side: frames go to the CPU until it fits ({}; KX-159)",
                        "the same picture");
                }
                gpu_frame_unmade();
                return false;
            }
            filters[i].push_back(std::make_shared<const pennon_render::Filter>(std::move(*g)));
        }
    }

    // 6. The window picture: drawn into straight when it has the side's size
    // (a partial redraw builds on what it shows), else the side draws into its
    // own picture, shown by copying, whose bytes must pass the admission.
    WindowPresenter* presenter = gpu_.presenter.get();
    auto& target = side.renderer->target_mut();
    const bool direct = presenter != nullptr && presenter->target().width() == target.width() &&
                        presenter->target().height() == target.height();
    if (direct != side.into_window) {
        // Another picture than the last frame's: the next frame is drawn whole.
        side.renderer->set_partial_redraw(!choices_.partial_redraw);
        side.renderer->set_partial_redraw(choices_.partial_redraw);
        side.into_window = direct;
    }
    if (direct) {
        target.draw_into(presenter->target_texture());
    } else {
        target.draw_into(wgpu_texture_none());
        if (!target.current()) {
            const std::uint64_t bytes = std::uint64_t{target.width()} * target.height() * 4;
            const std::uint64_t extra = gpu_.refused_lately ? std::uint64_t{64} << 20 : 0;
            if (!pennon_render_gpu::ceiling_admits_band(d, bytes, false, extra)) {
                pennon_render_gpu::admission::say_once(pennon_render_gpu::admission::kGpuSidePicture,
                                                       "wouldn't fit under the memory ceiling",
                                                       "the frame is drawn on the CPU");
                gpu_frame_unmade();
                return false;
            }
        }
    }

    // The frame's work for the router, weighed as the CPU would draw it.
    // It is weighed on the frame worker while this one translates and draws
    // the frame: both only read the lists, and nothing else reaches the CPU
    // renderer until it is taken, right after the draw.
    std::optional<Estimate> work;
    const bool weighed = router_.pin() == Route::Auto;
    if (weighed) {
        frame_worker_.post(
            [this, clear, &commands, &caches, &work] { work = cpu_->estimate(clear, commands, caches); });
    }

    // 7. The frame in the GPU side's form.
    gpu_.refused_lately = false;
    bool holds_gpu = false;
    auto gpu_commands = to_gpu(side, commands, &holds_gpu);
    std::vector<pennon_render::BitmapCacheEntry> gpu_caches;
    gpu_caches.reserve(caches.size());
    for (std::size_t i = 0; i < caches.size(); ++i) {
        auto twin = twin_bitmap(side, caches[i].handle);
        if (!twin) continue;
        gpu_caches.push_back({*twin, to_gpu(side, caches[i].commands), caches[i].clear, std::move(filters[i])});
    }

    // 8. Drawn.
    d.gave(0);
    const std::uint64_t advanced_before = d.advanced_blends.load(std::memory_order_relaxed);
    side.renderer->submit_frame(clear, std::move(gpu_commands), std::move(gpu_caches));
    if (gpu_frame_hook_for_test_) gpu_frame_hook_for_test_();
    if (weighed) frame_worker_.wait_idle();
    keep_gpu_picture_for_check(target.current(), target.width(), target.height());
    // The caches' twins now hold what the GPU drew.
    for (const auto& entry : caches) {
        SoftBitmap* b = as_soft_bitmap(entry.handle);
        if (b == nullptr) continue;
        if (auto twin = take_twin(*b)) {
            if (twin->side == side.side_id) twin->version = b->version.load();
            put_twin(*b, std::move(twin));
        }
    }

    // 12. Caches the GPU now holds let their CPU pixels go.
    for (const auto& entry : caches) {
        SoftBitmap* b = as_soft_bitmap(entry.handle);
        if (b == nullptr) continue;
        const bool ours = b->with_gpu([&](pennon_render_software::Twin* t) {
            const auto* twin = dynamic_cast<const hybrid::Twin*>(t);
            return twin != nullptr && twin->side == side.side_id;
        });
        if (ours) let_go_caches_.let_go_after_frame(entry.handle, side.side_id);
    }

    // 11. Shown through the presenter: the window picture drawn into is sent as
    // it is, the side's own picture copied.
    if (direct) {
        presenter->send({}, target.current());
    } else if (presenter && target.current()) {
        presenter->show_picture(target.current());
    }
    show_.window_holds_frame = true;

    // 14. Timed by the completion callback.
    GpuFrame frame;
    frame.submitted = start;
    frame.main_ms = path_ms_since(start);
    frame.getting_ready =
        pennon_render_gpu::perf::UPLOADED.load() - uploaded_before >= (std::uint64_t{1} << 20) || frame_.meshes_remade;
    frame.in_load_stretch = loads_began_.has_value();
    feed_gpu_main(router_, frame.getting_ready, frame.main_ms);
    if (router_.old().timing) {
        // The old rule takes the side's measured GPU time; no frame is queued
        // (nothing would harvest it).
        d.device.poll(false);
        feed_old_timing(router_, *side.gpu_time, pennon_platform::now());
    } else {
        d.queue.on_submitted_work_done([done = frame.done, submitted = start] {
            done->store(done_ns(submitted, pennon_platform::now()), std::memory_order_release);
        });
        side.gpu_frames.push_back(std::move(frame));
    }

    // 15. The side drew.
    side.last_gpu_frame = pennon_platform::now();
    side.last_used = *side.last_gpu_frame;
    side.drew = true;
    gpu_.memory_refusals = 0;
    count_trial_frame(*side.last_gpu_frame);
    advanced_at_gpu_frame(*side.last_gpu_frame, advanced_before);

    // 17, 18. The commands kept; the CPU side's record no longer matches the window.
    kept_commands_ = std::move(commands);
    kept_free_elsewhere_ = !holds_gpu;
    cpu_->forget_last_drawn();

    // 19, 20. Counted in the router, with the frame's work.
    feed_gpu_frame(router_, work, pennon_platform::now());

    // 21. Frames stayed on the GPU: the CPU side's pixels go.
    let_cpu_side_go(pennon_platform::now());
    return true;
}

}  // namespace pennon_render_software::hybrid

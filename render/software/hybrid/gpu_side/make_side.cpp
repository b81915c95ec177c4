// Making the GPU side, lending it to operations, warming its pipelines and
// letting it go.
#include <thread>

#include <fmt/format.h>

#include "base/log.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/memory.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/unverified.hpp"
#include "render/gpu/services/gpu_shader_services.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"
#include "render/software/hybrid/memory/device_memory.hpp"
#include "render/software/hybrid/self_check/device_rules.hpp"
#include "render/software/hybrid/twins/to_gpu.hpp"
#include "render/software/hybrid/twins/twin.hpp"

namespace pennon_render_software::hybrid {

namespace {

constexpr std::string_view kMakeTarget = "pennon_render_software::hybrid";
namespace wgpu = pennon_webgpu;

std::uint64_t device_count(const pennon_render_gpu::Descriptors& d) { return d.memory->in_use(); }

// The target takes only the size it is asked for, in the same Rgba8Unorm as the one attach_device
// starts the presenter with.
WindowPresenter::MakeTarget picture_maker() {
    return [](const pennon_render_gpu::Descriptors&, std::uint32_t w, std::uint32_t h) {
        return pennon_render_gpu::PictureTarget(w, h, wgpu::TextureFormat::Rgba8Unorm);
    };
}

}  // namespace

// Takes a new device set, or null to have none. A side still standing is let go first, while
// gpu_.device is still the old set. With null the presenter goes too and the rest is skipped.
void HybridRenderBackend::attach_device(std::shared_ptr<pennon_render_gpu::Descriptors> device) {
    if (gpu_.side) release_gpu_now("the window's device set was replaced");
    // Read before the pointer is overwritten. It stays empty at the first attach, so memory_ hears
    // of a change only when one set replaces another.
    const auto old_backend = gpu_.device ? std::optional(gpu_.device->backend) : std::nullopt;
    gpu_.device = std::move(device);
    gpu_.presenter.reset();
    if (!gpu_.device) return;
    gpu_.presenter = std::make_unique<WindowPresenter>(
        gpu_.device, pennon_render_gpu::PictureTarget(width_, height_, wgpu::TextureFormat::Rgba8Unorm),
        picture_maker());
    gpu_.presenter->decide_uploads();
    // A replaced device set: what was learned of the old one goes.
    if (old_backend) memory_->device_changed(*gpu_.device, *old_backend != gpu_.device->backend, raster_off_);
    const auto& info = gpu_.device->info;
    // A reason already held is kept, and the device's own rule is not looked up.
    if (!raster_off_) {
        if (auto rule = pennon_render_gpu::unverified::gpu_raster_off(info)) {
            raster_off_ = std::string(*rule);
            // Remembering this one reason lets gpu_for_objects still lend the side on a software
            // adapter, while gpu_for refuses it.
            if (*rule == pennon_render_gpu::unverified::kSoftwareAdapter) objects_on_gpu_rule_ = raster_off_;
            PENNON_INFO(kMakeTarget, "Frames stay on the CPU on {} ({}): {}", info.name, wgpu::api_name(info.backend),
                        *rule);
            if (router_.pin() == Route::Gpu)
                PENNON_WARN(kMakeTarget, "PENNON_ROUTE=gpu, but frames stay on the CPU: {}", *rule);
        }
    }
    machine_.memory_is_ram = gpu_memory_is_ram(*gpu_.device);
    memory_->policy().memory_is_ram = machine_.memory_is_ram;
    // Must come before warm_up_pipelines: the notes can set or clear raster_off_, which that
    // method reads to decide whether to warm anything.
    open_notes_at_attach();
    warm_up_pipelines();
    // The router's rules for this device: returns when the CPU fits, and the
    // start on the CPU where the GPU is known slower.
    const auto rule = self_check::apply_device_rules(router_, info, start_rule_applied_,
                                                     raster_off_.has_value() || router_.pin() == Route::Cpu);
    // None leaves the flag as it was, Undone clears it, and any other effect sets it for the next
    // attach.
    if (rule.effect != self_check::StartRule::Effect::None)
        start_rule_applied_ = rule.effect != self_check::StartRule::Effect::Undone;
    if (rule.stop_warm_up()) stop_warm_up();
}

void HybridRenderBackend::note_gpu_count() {
    memory_->count_side(gpu_.device ? device_count(*gpu_.device) : 0, gpu_.side.has_value());
    gpu_.counted_gpu_side = memory_->os().counted_gpu_side();
}

// Answers nothing when a side stands ready, else the reason there is none. A failure returns
// before gpu_.side is filled, so no half-made side is left behind.
std::optional<std::string> HybridRenderBackend::make_gpu_side_now() {
    if (!gpu_.device) return std::string("no GPU device for the window");
    // A side made on another device set can't serve this one. Caches are lost with it only if
    // frames were being drawn on the GPU.
    if (gpu_.side && gpu_.side->descriptors != gpu_.device) {
        gpu_.side.reset();
        if (router_.side() == Side::Gpu) lose_caches();
    }
    if (gpu_.side) {
        // A new side is only marked trial_pending below; its trial opens here, at a later call
        // that finds the side standing.
        open_trial_if_pending();
        return std::nullopt;
    }
    const auto now = pennon_platform::now();
    // The queue belongs to gpu_ and each side merely shares it, so it may still hold entries from
    // a side that has gone.
    gpu_.handed_over->drain(now);

    const auto [w, h] = drawn_size(width_, height_, draw_scale_);
    const std::uint32_t limit = gpu_.device->limits.max_texture_dimension_2d;
    // One dimension over is enough: with a limit of 8192, 8193 x 100 is refused and 8192 x 8192
    // passes.
    if (w > limit || h > limit) {
        return fmt::format("Render target texture cannot be larger than {}px on either dimension (requested {} x {})",
                           limit, w, h);
    }
    auto made = GpuBackend::create(gpu_.device, pennon_render_gpu::PictureTarget(w, h, wgpu::TextureFormat::Rgba8Unorm),
                                   pennon_render_gpu::process_env());
    if (!made) return made.error().display();
    auto& renderer = **made;
    pennon_render_gpu_services::install_shader_services(renderer);
    renderer.set_viewport_dimensions({w, h, cpu_->viewport_dimensions().scale_factor});
    renderer.set_quality(quality_);
    if (machine_.machine_memory) renderer.set_system_memory(*machine_.machine_memory);
    renderer.apply_budget();
    PENNON_INFO(kMakeTarget, "Made the GPU side, getting it ready for frames to go to the GPU");
    // From here work_warm_up drives the renderer's own warm-up instead, so the one waiting from
    // the start is dropped.
    gpu_.warm_up.reset();

    GpuSide side;
    side.renderer = std::move(*made);
    side.descriptors = gpu_.device;
    // Ids are not reused within the process, so a twin recorded under an earlier side's id is
    // never taken for one of this side's, as in kept_shape_bytes.
    side.side_id = GPU_SIDES.fetch_add(1);
    side.twins.queue = gpu_.handed_over;
    side.twins.side_id = side.side_id;
    side.last_used = now;
    side.last_prepared = now;
    side.trial_pending = true;
    gpu_.side = std::move(side);
    memory_->side_made(now);
    start_advanced_if_due();
    start_fetch_check();
    return std::nullopt;
}

void HybridRenderBackend::warm_up_pipelines() {
    gpu_.warm_up.reset();
    gpu_.warm_up_running.reset();
    if (raster_off_ || !gpu_.device) return;
    // A software driver compiles on the cores the CPU renderer draws with (and
    // lavapipe's compiler has crashed here when pipelines were made on several
    // threads at once): frames reach such a driver only under a test's
    // description, so nothing is made ahead there.
    if (gpu_.device->device.adapter_info().device_type == wgpu::DeviceType::Cpu) return;
    PENNON_INFO(kMakeTarget, "Pipelines: warmed at start, before any GPU side is made");
    auto w = pennon_render_gpu::warm_up_pipelines(gpu_.device, wgpu::TextureFormat::Rgba8Unorm);
    // A warm-up whose first work() answers true is parked in warm_up_running, which work_warm_up
    // does not touch; it is held there so that stop_warm_up can cancel it. Otherwise it waits in
    // warm_up to be worked on further.
    if (w.work()) {
        gpu_.warm_up_running = std::move(w);
    } else {
        gpu_.warm_up = std::move(w);
    }
}

// Moves the warm-up on by one step. The pause flag is passed along at each call, so a change of
// gpu_.warm_up_paused takes hold at the next one.
void HybridRenderBackend::work_warm_up() {
    if (gpu_.side) {
        gpu_.warm_up.reset();
        if (auto* own = gpu_.side->renderer->warm_up()) {
            own->set_paused(gpu_.warm_up_paused);
            own->ready();
        }
        return;
    }
    if (gpu_.warm_up) {
        gpu_.warm_up->set_paused(gpu_.warm_up_paused);
        if (gpu_.warm_up->work()) gpu_.warm_up.reset();
    }
}

// Answers whether either slot held a warm-up and the sum of what their cancels returned. The
// side's own warm-up is not touched; release_gpu_now cancels that one.
std::pair<bool, std::uint64_t> HybridRenderBackend::stop_warm_up() {
    bool any = false;
    std::uint64_t cancelled = 0;
    for (auto* slot : {&gpu_.warm_up, &gpu_.warm_up_running}) {
        if (*slot) {
            any = true;
            cancelled += (*slot)->cancel();
            slot->reset();
        }
    }
    return {any, cancelled};
}

std::expected<std::reference_wrapper<GpuSide>, pennon_render::Error> HybridRenderBackend::gpu_for(
    std::string_view what) {
    if (raster_off_)
        return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::Unimplemented,
                                                        fmt::format("{} without the GPU ({})", what, *raster_off_)));
    return lend_gpu_side(what);
}

std::expected<std::reference_wrapper<GpuSide>, pennon_render::Error> HybridRenderBackend::gpu_for_objects(
    std::string_view what) {
    // Only the remembered software adapter rule is let through. If raster_off_ is later replaced,
    // say by a lost GPU, the two texts differ and objects are refused as well.
    if (raster_off_ && raster_off_ != objects_on_gpu_rule_) return gpu_for(what);
    return lend_gpu_side(what);
}

std::expected<std::reference_wrapper<GpuSide>, pennon_render::Error> HybridRenderBackend::lend_gpu_side(
    std::string_view what) {
    using pennon_render::Error;
    // The side is counted before the reason is looked at, because a failed call may still have
    // dropped a side of another device set.
    auto why = make_gpu_side_now();
    note_gpu_count();
    if (why)
        return std::unexpected(Error::of(pennon_render::ErrorKind::Unimplemented, fmt::format("{}: {}", what, *why)));
    if (!gpu_.side)
        return std::unexpected(
            Error::of(pennon_render::ErrorKind::Unimplemented, fmt::format("{} without the GPU", what)));
    // Marks the side as in use, which also makes a device loss within the next 10 s count in
    // let_go_of_lost_device. The reference points into gpu_.side and dies with that side.
    gpu_.side->last_used = pennon_platform::now();
    gpu_.side->held_for_ops = true;
    return std::ref(*gpu_.side);
}

// Makes the side if needed, then twins the caches' bitmaps and prepares the cache commands and the
// frame's own, within one deadline. Answers whether all of it is ready and the milliseconds spent;
// without a side that is false.
std::pair<bool, float> HybridRenderBackend::prepare_gpu(const pennon_render::CommandList& commands,
                                                        const std::vector<pennon_render::BitmapCacheEntry>& caches,
                                                        bool urgent, bool keep) {
    const auto start = pennon_platform::now();
    const auto budget = gpu_.budget.take(urgent, gpu_.last_cpu_ms);
    // While a debt is being paid the budget is 0, so the deadline is already reached: no side is
    // made and no missing bitmap is twinned.
    const auto deadline = start + budget;
    if (!gpu_.side && pennon_platform::now() < deadline) {
        auto why = make_gpu_side_now();
        note_gpu_count();
        if (why) {
            PENNON_WARN(kMakeTarget, "Couldn't make the GPU side, drawing on the CPU: {}", *why);
            // Not tried again at each frame by way of gpu_for: it now refuses with this reason.
            raster_off_ = "the GPU side couldn't be made";
        } else if (urgent && gpu_.side && !gpu_.warm_up_paused) {
            // An urgent frame waits for the new side's pipelines in 1 ms steps, giving up at the
            // deadline or on a pause. Frames that aren't urgent go on at once and find ready false
            // below.
            while (gpu_.side) {
                auto* w = gpu_.side->renderer->warm_up();
                if (w == nullptr || w->ready() || gpu_.warm_up_paused || pennon_platform::now() >= deadline) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    bool ready = false;
    if (gpu_.side) {
        GpuSide& side = *gpu_.side;
        side.last_used = pennon_platform::now();
        ready = true;
        for (const auto& entry : caches) {
            SoftBitmap* b = as_soft_bitmap(entry.handle);
            // Bitmaps that already have a twin on this side are passed over, so a call cut short
            // by its deadline is carried on by the next.
            if (b == nullptr || b->frame.load() || !twin_bitmap_missing(entry.handle, side.side_id)) continue;
            // Tested before each twin, not during it: one large bitmap can overrun the deadline,
            // and account turns a big enough overrun into debt.
            if (pennon_platform::now() >= deadline) {
                ready = false;
                break;
            }
            twin_bitmap(side, entry.handle);
        }
        if (ready) {
            for (const auto& entry : caches) {
                if (!prepare(side, entry.commands, deadline)) {
                    ready = false;
                    break;
                }
            }
        }
        ready = ready && prepare(side, commands, deadline);
        if (auto* w = side.renderer->warm_up()) ready = ready && w->ready();
        // last_used moves at each call with a side, last_prepared only for urgent or keep, so the
        // two can drift apart.
        if (urgent || keep) side.last_prepared = pennon_platform::now();
    }
    const auto spent = pennon_platform::now() - start;
    if (gpu_.budget.account(budget, spent)) {
        PENNON_DEBUG(kMakeTarget,
                     "Getting the GPU side ready took {:.1f} ms of its {:.1f}: the next frames pay it back",
                     std::chrono::duration<double, std::milli>(spent).count(),
                     std::chrono::duration<double, std::milli>(budget).count());
    }
    return {ready, std::chrono::duration<float, std::milli>(spent).count()};
}

// Takes the side down in a fixed order: measure, detach, cancel, free, then move frames to the
// CPU. Without a side it does nothing, so callers may repeat it.
void HybridRenderBackend::release_gpu_now(std::string_view reason) {
    if (!gpu_.side) return;
    memory_->learn_at_let_go(device_count(*gpu_.side->descriptors), pennon_platform::now());
    PENNON_INFO(kMakeTarget, "Let go of the GPU side: {}", reason);
    // Moved out and reset first, so whatever runs during the teardown finds gpu_.side empty rather
    // than half freed.
    auto side = std::move(*gpu_.side);
    gpu_.side.reset();
    if (auto* w = side.renderer->warm_up()) w->cancel();
    const auto* device = side.descriptors.get();
    // Measured while the renderer and the retired copies still hold their memory; after the resets
    // below the figures would no longer show what the side held.
    const MemoryHeld held = memory_held(*side.descriptors);
    const std::uint64_t shape_bytes = side.kept_shape_bytes();
    side.gpu_frames.clear();
    side.retired.clear();
    side.renderer.reset();
    gpu_.handed_over->drain(pennon_platform::now());
    // Pictures held on the GPU went with the side, so the caches are declared lost and the CPU
    // renderer forgets its last frame instead of building on it.
    if (router_.side() == Side::Gpu) {
        router_.switch_to(Side::Cpu, pennon_platform::now(), reason);
        lose_caches();
        cpu_->forget_last_drawn();
    }
    std::uint64_t pipeline_sets = 0;
    if (machine_.memory_class_tight && side.descriptors->backend != wgpu::Api::Gl) stop_warm_up();
    // Due one second from now; a give-back still waiting from an earlier side is overwritten.
    gpu_.pending_give_back =
        PendingGiveBack{pennon_platform::now() + std::chrono::seconds(1), device, pipeline_sets, held, shape_bytes};
    note_gpu_count();
}

void HybridRenderBackend::count_loss() {
    // With the default limit of 2 the first loss is borne. A second one 299 s later makes 2 and
    // ends GPU frames; at 300 s the first is forgiven and the count is 1 again.
    if (gpu_.losses.count(pennon_platform::now())) {
        PENNON_WARN(kMakeTarget,
                    "The GPU was lost {} times while drawing frames: from now on frames are drawn on the CPU and only "
                    "shown with the GPU (PENNON_GPU_LOSS_LIMIT=0 keeps sending frames to the GPU)",
                    gpu_.losses.losses());
        raster_off_ = "the GPU was lost while drawing frames";
    }
}

// Does nothing until the device is marked lost. It then settles why, in the order out of memory,
// hang, counted loss; a reason set by one step keeps the later ones from judging the same loss.
void HybridRenderBackend::let_go_of_lost_device() {
    const auto& examined = gpu_.side ? gpu_.side->descriptors : gpu_.device;
    if (!examined || !examined->lost->load()) return;
    const auto now = pennon_platform::now();
    cpu_->wait();
    gpu_.handed_over->drain(now);
    ++gpu_.epoch;
    gpu_.memory_refusals = 0;
    // The presenter sits on gpu_.device, which need not be the set examined, so its own lost flag
    // is asked.
    if (gpu_.device && gpu_.device->lost->load() && gpu_.presenter) gpu_.presenter->release_belt();

    const bool ran_out = examined->out_of_memory.load() || examined->ran_out_earlier.load();
    bool oom_counts = false;
    if (!raster_off_ && ran_out) {
        if (oom_loss_counts(env_text("PENNON_GPU_OOM_LOSS"))) {
            oom_counts = true;
        } else {
            PENNON_WARN(
                kMakeTarget,
                "The GPU ran out of memory and was lost: from now on frames are drawn on the CPU and only shown "
                "with the GPU (PENNON_GPU_OOM_LOSS=count counts it as any loss)");
            raster_off_ = "the GPU ran out of memory and was lost";
        }
    }
    (void)oom_counts;
    bool counts = false;
    if (gpu_.side) {
        // A side left unused for 10 s or more while frames were on the CPU is not blamed. A
        // last_used later than now counts as recent, which keeps the subtraction from going
        // negative.
        counts = router_.side() == Side::Gpu || now < gpu_.side->last_used ||
                 now - gpu_.side->last_used < std::chrono::seconds(10);
    }
    const auto& loss = examined->loss();
    if (!raster_off_ && loss.cause == 0) {
        const auto frame_age = loss.ages.ages[0];
        const auto warm_age = loss.ages.ages[1];
        const auto recent = [](std::optional<std::chrono::milliseconds> ms) {
            return ms && *ms < std::chrono::seconds(10);
        };
        // Either age is enough: a warm-up 4 s before the loss makes it a hang even if the last
        // frame was 60 s before. A missing age is never recent.
        if (recent(frame_age) || recent(warm_age)) {
            // Runs while the side still stands, since the note takes the adapter's info from the
            // side's device set.
            note_hang_of_loss(loss.reason);
            advanced_lost(loss.reason);
            raster_off_ = "the GPU hung or was reset while drawing frames";
            stop_warm_up();
        }
    }
    if (gpu_.side) {
        // A copy, not a reference: `examined` may refer into the side that release_gpu_now
        // destroys, and the device is still polled afterwards.
        auto device = gpu_.side->descriptors;
        // The frame being drawn was made while the GPU held the caches' pictures: on the CPU it would
        // show them as nothing, so it is dropped and the next draws them again.
        const bool held_caches = router_.side() == Side::Gpu && (!let_go_caches_.empty() || !released_caches_.empty());
        // held_caches had to be worked out above, because this call already switches the router to
        // the CPU.
        release_gpu_now("the device was lost, so that what it held is freed for the next");
        if (held_caches) frame_.unmade = true;
        note_gpu_count();
        device->device.poll(false);
        if (counts && !raster_off_) count_loss();
    }
    // Covers a router still on the GPU with no side standing; otherwise release_gpu_now has
    // switched it.
    if (router_.side() == Side::Gpu) router_.switch_to(Side::Cpu, pennon_platform::now(), "the GPU side was let go of");
}

// Answers a frame refused for want of GPU memory by freeing what that frame didn't use. The side
// itself is kept, so frames can return to it later.
void HybridRenderBackend::gpu_frame_unmade() {
    const auto now = pennon_platform::now();
    gpu_.refused_lately = true;
    gpu_.refused_at = now;
    if (gpu_.memory_refusals != UINT32_MAX) ++gpu_.memory_refusals;
    if (gpu_.side) {
        // Twins last used before the current frames_drawn go; those stamped with that number stay.
        gpu_.side->shed_unused_since(gpu_.side->frames_drawn, now);
        // The trial's window closes with the failed frame and is opened anew by
        // open_trial_if_pending when the side is next asked for.
        gpu_.side->trial.reset();
        gpu_.side->trial_pending = true;
    }
    if (router_.side() == Side::Gpu) {
        // Frames wait on the CPU before they may come back (the router's memory wait).
        if (auto line = router_.memory_wait().moved(now)) PENNON_INFO(kMakeTarget, "{}", *line);
        router_.switch_to(Side::Cpu, now, "a GPU frame couldn't be made for want of GPU memory");
    }
    if (!let_go_caches_.empty() || !released_caches_.empty()) {
        lose_caches();
        frame_.unmade = true;
    }
    cpu_->forget_last_drawn();
}

}  // namespace pennon_render_software::hybrid

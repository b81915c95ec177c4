/*
 * Puts pictures that are already on the GPU into the window's target and keeps the target, the
 * staging belt and the upload strategy fitting the device and window. A picture goes from
 * show_picture through send to the queue, or to the submit thread while that is busy. The strategy
 * is decided before the belt, and the belt's chunk follows the target's size, so target_size has
 * to be current whenever make_belt runs. Once the device is lost, show_picture only probes for a
 * new one, until the owner calls replace_device.
 */
#pragma once
// The member definitions of Presenter<T>, for the sources that instantiate
// it: presenter.cpp for PictureTarget, the GUI shell for its movie view.
#include "base/log.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/gpu/device/memory_hints.hpp"
#include "render/gpu/presenter/presenter.hpp"
#include "render/gpu/presenter/rebind_texture.hpp"
#include "render/gpu/presenter/uploads_switch.hpp"

#include <algorithm>
#include <atomic>

namespace pennon_render_gpu {

// The log target of the presenter's messages; inline, so the sources including this header share
// one definition.
inline constexpr std::string_view kPresenterTarget = "pennon_render_gpu::presenter";

template <class T>
Presenter<T>::Presenter(std::shared_ptr<Descriptors> descriptors, T target, MakeTarget make_target,
                        const EnvLookup& env)
    : descriptors_(std::move(descriptors)),
      target_(std::move(target)),
      make_target_(std::move(make_target)),
      env_(env) {
    // Until set_viewport is called, the window is taken to be as large as the target handed in.
    target_size = {target_.width(), target_.height()};
    viewport_ = target_size;
}

template <class T>
std::uint32_t Presenter<T>::max_side() const {
    // At least 1, so a device set reporting a limit of 0 still gives a usable bound for sizes.
    return std::max<std::uint32_t>(descriptors_->limits.max_texture_dimension_2d, 1);
}

template <class T>
pennon_webgpu::Texture Presenter<T>::target_texture() {
    return target_.get_next_texture(*descriptors_);
}

template <class T>
void Presenter<T>::show_picture(const pennon_webgpu::Texture& picture) {
    // Nothing can be copied on a lost device, so the picture is dropped. The flag stays set until
    // replace_device swaps the device set, so later calls end here too.
    if (descriptors_->lost->load()) {
        replace_lost_device();
        target_changed = true;
        return;
    }
    pennon_webgpu::Texture destination = frame ? std::move(*frame) : target_texture();
    // Moving the texture out leaves the optional engaged, so it is cleared; otherwise the next
    // picture would go to a moved-from frame.
    frame.reset();
    const auto& from = pennon_webgpu::texture_descriptor(picture);
    const auto& to = pennon_webgpu::texture_descriptor(destination);
    // A texture copy doesn't convert formats, so a mismatch skips the picture. It is logged once
    // per presenter, not for each picture.
    if (from.format != to.format) {
        if (!said_format_mismatch) {
            said_format_mismatch = true;
            PENNON_ERROR(kPresenterTarget, "Can't show a {} picture in a {} target",
                         presenter::format_name(from.format), presenter::format_name(to.format));
        }
        return;
    }
    auto encoder = descriptors_->device.create_command_encoder("show picture");
    // Copies without scaling: a 1920 x 1080 picture in a 1280 x 720 target shows its top left 1280
    // x 720.
    encoder.copy_texture_to_texture(
        {picture, 0, {}}, {destination, 0, {}},
        {std::min(from.size.width, to.size.width), std::min(from.size.height, to.size.height), 1});
    std::vector<pennon_webgpu::CommandBuffer> buffers;
    buffers.push_back(encoder.finish());
    send(std::move(buffers), std::move(destination));
}

template <class T>
void Presenter<T>::send(std::vector<pennon_webgpu::CommandBuffer> buffers,
                        std::optional<pennon_webgpu::Texture> sent_frame) {
    auto& d = *descriptors_;
    // While the thread has work, submitting from here could put these buffers ahead of jobs handed
    // over earlier.
    if (d.submit_thread && d.submit_thread->busy()) {
        // A std::function has to be copyable, so the buffers sit behind a shared pointer. The job
        // moves them out when it runs and is good for one run.
        auto held = std::make_shared<std::vector<pennon_webgpu::CommandBuffer>>(std::move(buffers));
        presenter::send_or_run(
            *d.submit_thread, [queue = d.queue, held] { queue.submit(std::move(*held)); }, false);
        sent_frame.reset();
        return;
    }
    d.sync_submits();
    d.queue.submit(std::move(buffers));
    sent_frame.reset();
}

template <class T>
void Presenter<T>::decide_uploads() {
    decide_uploads_for(descriptors_->info);
}

template <class T>
void Presenter<T>::decide_uploads_for(const pennon_webgpu::AdapterInfo& info) {
    uploads = Uploads::decide(info.backend, info.vendor, info.name, info.driver_info);
    // An empty EnvLookup counts as the variable being unset. A set variable replaces the decided
    // strategy as a whole.
    const auto forced = env_ ? env_("PENNON_UPLOADS") : std::nullopt;
    if (forced) {
        uploads = presenter::forced_uploads(*forced, info.backend);
        PENNON_INFO(kPresenterTarget, "PENNON_UPLOADS: {}", presenter::field_list(uploads));
    } else if (auto said = uploads.describe()) {
        PENNON_INFO(kPresenterTarget, "{}", *said);
    }
    // Must follow the decision above, since make_belt reads uploads.belt.
    make_belt();
    rebind_texture = uploads.rebind ? presenter::rebind_texture(descriptors_->device) : pennon_webgpu::Texture{};
    const bool gl = info.backend == pennon_webgpu::Api::Gl;
    const bool mali = info.name.starts_with("Mali") || info.name.starts_with("Immortalis");
    // Only Mali and Immortalis adapters on GL arm the check: a "Mali-G78" on another API gets
    // None.
    upload_check = gl && mali ? UploadCheck::Armed : UploadCheck::None;
    check_may_change_uploads = presenter::check_may_change(uploads, info.backend, forced.has_value());
}

template <class T>
std::pair<std::uint32_t, std::uint32_t> Presenter<T>::drawn_size() const {
    return presenter::drawn_size(viewport_, drawn_scale, max_side());
}

// Brings the target to the size the window and drawn scale ask for. With force it is made again
// even at the same size, but the belt is left alone then, as its chunk depends on the size.
// target_changed is set in either case.
template <class T>
void Presenter<T>::fit_target(bool force) {
    const auto wanted = drawn_size();
    const auto size = grow_in_steps ? presenter::stepped_size(target_size, wanted, max_side()) : wanted;
    const bool changed = size != target_size;
    if (changed || force) {
        // The new target is stored before target_size, and both before make_belt, which works out
        // its chunk from target_size.
        target_ = make_target_(*descriptors_, size.first, size.second);
        target_size = size;
    }
    if (changed) make_belt();
    target_changed = true;
}

// Ends in one of three states: a belt, no belt because the strategy uses none, or no belt and
// banded set because the memory ceiling refused it.
template <class T>
void Presenter<T>::make_belt() {
    belt_released = false;
    const std::uint64_t chunk = presenter::belt_chunk_size(target_size.first, target_size.second);
    auto& d = *descriptors_;
    // A kept belt is reused when its chunks are large enough, so shrinking the window doesn't make
    // a new one.
    if (belt && keep_belt && uploads.belt && belt->chunk_size() >= chunk) return;
    // With keep_belt set the ceiling isn't asked, so the belt is made whatever the memory in use.
    if (keep_belt || !uploads.belt) {
        banded = false;
        if (uploads.belt) belt.emplace(d.device, d.memory, chunk);
        else belt.reset();
        return;
    }
    // Room for four chunks is asked for, not one, as the belt can make several buffers.
    if (ceiling_admits_band(d, 4 * chunk, true, 0)) {
        banded = false;
        belt.emplace(d.device, d.memory, chunk);
        return;
    }
    admission::say_once(admission::kUploadBelt, "wouldn't fit under the memory ceiling",
                        "the picture is uploaded without it, in bands");
    banded = true;
    belt.reset();
}

template <class T>
void Presenter<T>::release_belt() {
    // A belt marked to be kept stays, and a second call without a belt counts no trim.
    if (keep_belt || !belt) return;
    belt_released = true;
    ++trims;
    perf::BELT_TRIMS.fetch_add(1, std::memory_order_relaxed);
    PENNON_INFO(kPresenterTarget,
                "KX-150: picture uploads: frames stay on the GPU, the staging belt's {} MB ({} buffers) go; made again "
                "by the next upload (trim {})",
                belt->bytes() / 1048576, belt->buffers(), trims);
    // Comes last, because the message above still reads the belt's size and buffer count.
    belt.reset();
}

template <class T>
std::optional<std::function<void()>> Presenter<T>::rebinder() const {
    // decide_uploads_for leaves this texture empty unless the strategy asks for rebinding.
    if (!rebind_texture) return std::nullopt;
    return presenter::rebind_job(descriptors_->queue, rebind_texture);
}

template <class T>
void Presenter<T>::replace_lost_device() {
    const auto now = pennon_platform::now();
    // A clock that went backwards counts as not a second yet.
    if (last_replace_attempt && (now < *last_replace_attempt || now - *last_replace_attempt < std::chrono::seconds(1)))
        return;
    // Noted before the request, so a failed try also starts the one-second wait: after a try at
    // 10.0 s, a call at 10.4 s returns and one at 11.0 s tries again.
    last_replace_attempt = now;
    ++replace_attempts;
    frame.reset();
    gpu_jobs::wait_for_finish();
    auto& d = *descriptors_;
    // Asks for the same API on the same instance as the lost device, with the owner's power
    // preference.
    auto made = request_adapter_and_device(pennon_webgpu::api_bit(d.backend), d.instance, nullptr, power_preference);
    // Only a probe: what came is let go of at once; the owner makes the replacement.
    if (!made) PENNON_WARN(kPresenterTarget, "Couldn't replace the lost GPU yet: {}", made.error());
}

template <class T>
void Presenter<T>::replace_device(std::shared_ptr<Descriptors> descriptors, T target) {
    target_ = std::move(target);
    target_size = {target_.width(), target_.height()};
    // The ceiling and pipeline settings are carried over while descriptors_ still names the old
    // set; after the swap below they would be out of reach.
    descriptors->memory->ceiling.store(descriptors_->memory->ceiling.load());
    descriptors->keep_pipeline_settings_of(*descriptors_);
    // What lived on the old device goes with it.
    belt.reset();
    frame.reset();
    descriptors_ = std::move(descriptors);
    // Has to follow the swap, since it reads the adapter and device from descriptors_. fit_target
    // then makes another target only if the one handed in doesn't fit the window.
    decide_uploads();
    target_changed = true;
    fit_target(false);
}

template <class T>
std::uint64_t Presenter<T>::gpu_memory_in_use() const {
    // Four bytes a pixel for the target, so 1280 x 720 counts 3,686,400, plus the belt's buffers
    // and 4 bytes for the rebind texture. The device's own figure is used when it is larger.
    const std::uint64_t own = (belt ? belt->bytes() : 0) + std::uint64_t{target_size.first} * target_size.second * 4 +
                              (rebind_texture ? 4 : 0);
    return std::max(device_memory_in_use(descriptors_->device), own);
}

}  // namespace pennon_render_gpu

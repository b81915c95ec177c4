#pragma once
// The presenter of CPU pictures: owns the window-side target, the upload
// strategy decided for the device, the staging belt uploads may go through
// and the rebind texture; shows a picture already on the GPU by copying it
// into the target, keeps the target in step with the window, and probes for
// a replacement device after a loss. Generic over the target (the desktop's
// window texture; a picture target of ours elsewhere); built for
// PictureTarget in presenter.cpp.
#include "platform/clock.hpp"
#include "render/gpu/device/uploads.hpp"
#include "render/gpu/env.hpp"
#include "render/gpu/presenter/belt.hpp"
#include "render/gpu/presenter/shell.hpp"
#include "render/gpu/presenter/target_size.hpp"
#include "render/webgpu/webgpu.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;
class SubmitThread;

enum class UploadCheck : std::uint8_t { None, Armed, Running };

template <class T>
class Presenter final : public Shell<T> {
public:
    // Makes a target of a size on a device set.
    using MakeTarget = std::function<T(const Descriptors&, std::uint32_t width, std::uint32_t height)>;

    Presenter(std::shared_ptr<Descriptors> descriptors, T target, MakeTarget make_target,
              const EnvLookup& env = process_env());

    // Shows a picture that is on the GPU: copied into the handed-in frame or the target.
    void show_picture(const pennon_webgpu::Texture& picture);
    // Chooses and logs the upload strategy for the device set's adapter.
    void decide_uploads();
    void decide_uploads_for(const pennon_webgpu::AdapterInfo& info);
    // Submits the buffers (through the submit thread while it is busy) and lets go of the frame.
    void send(std::vector<pennon_webgpu::CommandBuffer> buffers, std::optional<pennon_webgpu::Texture> frame);
    void fit_target(bool force);
    void make_belt();
    void release_belt();
    // A job that binds the rebind texture anew; none without it.
    std::optional<std::function<void()>> rebinder() const;
    void replace_lost_device();
    void set_viewport(std::uint32_t width, std::uint32_t height) { viewport_ = {width, height}; }
    // The texture pictures are shown in: the target's.
    pennon_webgpu::Texture target_texture();

    // --- Shell ---
    const std::shared_ptr<Descriptors>& descriptors() const override { return descriptors_; }
    const T& target() const override { return target_; }
    T& target_mut() { return target_; }
    std::pair<std::uint32_t, std::uint32_t> viewport() const override { return viewport_; }
    std::pair<std::uint32_t, std::uint32_t> drawn_size() const override;
    void replace_device(std::shared_ptr<Descriptors> descriptors, T target) override;
    std::uint64_t gpu_memory_in_use() const override;

    // Read and written by the owner.
    std::optional<Belt> belt;
    UploadCheck upload_check = UploadCheck::None;
    bool check_may_change_uploads = false;
    presenter::Size target_size{0, 0};
    pennon_webgpu::Texture rebind_texture;
    std::optional<pennon_webgpu::Texture> frame;
    std::optional<pennon_platform::Instant> last_replace_attempt;
    pennon_webgpu::PowerPreference power_preference = pennon_webgpu::PowerPreference::None;
    float drawn_scale = 1.0f;
    Uploads uploads;
    bool grow_in_steps = false;
    bool target_changed = false;
    bool said_format_mismatch = false;
    bool belt_released = false;
    bool banded = false;
    bool keep_belt = false;
    std::uint64_t trims = 0;
    // Replacement devices asked for while the device was lost.
    std::uint64_t replace_attempts = 0;

private:
    std::uint32_t max_side() const;
    std::shared_ptr<Descriptors> descriptors_;
    T target_;
    MakeTarget make_target_;
    EnvLookup env_;
    presenter::Size viewport_{1, 1};
};

namespace presenter {
// A job for the submit thread, or run here when the thread has ended (said
// once): the work is never dropped. True when it went to the thread.
bool send_or_run(SubmitThread& thread, std::function<void()> job, bool presents);
// "Rgba8Unorm" and the like.
std::string_view format_name(pennon_webgpu::TextureFormat format);
}  // namespace presenter

}  // namespace pennon_render_gpu

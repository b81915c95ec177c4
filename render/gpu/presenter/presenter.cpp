/*
 * Builds the picture presenter for PictureTarget from the template definitions in
 * presenter_impl.hpp, and holds two helpers those templates call: one hands work to the submit
 * thread, the other names texture formats for the log.
 */
#include "render/gpu/presenter/presenter.hpp"

#include "render/gpu/presenter/presenter_impl.hpp"

#include "base/log.hpp"
#include "render/gpu/device/admission.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/device_request.hpp"
#include "render/gpu/device/gpu_jobs.hpp"
#include "render/gpu/device/memory_hints.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/presenter/rebind_texture.hpp"
#include "render/gpu/presenter/uploads_switch.hpp"

#include <algorithm>
#include <atomic>

namespace pennon_render_gpu {

using namespace pennon_webgpu;

namespace presenter {

// The job runs exactly once on either path, so callers need no fallback of their own. With false
// returned, it has already run on the calling thread.
bool send_or_run(SubmitThread& thread, std::function<void()> job, bool presents) {
    auto sent = thread.send(std::move(job), presents);
    if (sent) return true;
    // An ended thread gives the job back: the picture is sent from here instead of being lost.
    static std::atomic<bool> said{false};
    // The exchange lets a single caller in the whole process log this, even if several arrive
    // together.
    if (!said.exchange(true))
        PENNON_WARN(kPresenterTarget,
                    "The submit thread has ended: pictures are sent from the render thread (said once)");
    sent.error()();
    return false;
}

std::string_view format_name(TextureFormat format) {
    // Without a default label, compilers can warn when a format is added to the enum but not here;
    // values outside the list fall through to "unknown".
    switch (format) {
        case TextureFormat::Rgba8Unorm: return "Rgba8Unorm";
        case TextureFormat::Bgra8Unorm: return "Bgra8Unorm";
        case TextureFormat::R8Unorm: return "R8Unorm";
        case TextureFormat::Rgba16Float: return "Rgba16Float";
        case TextureFormat::Depth24PlusStencil8: return "Depth24PlusStencil8";
        case TextureFormat::R32Float: return "R32Float";
        case TextureFormat::Rg32Float: return "Rg32Float";
        case TextureFormat::Rgba32Float: return "Rgba32Float";
        case TextureFormat::Bc3RgbaUnorm: return "Bc3RgbaUnorm";
        case TextureFormat::Rgba8UnormSrgb: return "Rgba8UnormSrgb";
        case TextureFormat::Bgra8UnormSrgb: return "Bgra8UnormSrgb";
    }
    return "unknown";
}

}  // namespace presenter

// Other targets are instantiated in their own sources, which include presenter_impl.hpp.
template class Presenter<PictureTarget>;

}  // namespace pennon_render_gpu

/*
 * Configures a window surface, clears it once to prove that the device draws, and gathers the
 * errors a device reports meanwhile. Validation errors of these steps are caught in error scopes
 * and returned to the caller, while errors that no scope catches, and a loss of the device, go
 * through the installed handlers into a shared slot. Each scope pushed here has to be popped on
 * every way out, since scopes nest on the device. A success from the first picture can also mean
 * that there was nothing to draw to just then.
 */
#include "desktop/gui/graphics/first_picture.hpp"

#include "base/log.hpp"
#include "base/text.hpp"

#include <algorithm>

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
constexpr const char* kFirstPictureTarget = "pennon_gui::graphics";
}

// If a validation message arrives and then a loss of the device, the validation message stays, so
// the slot shows the cause and not what followed from it. A new try needs clear() first, or the
// old text blocks the new one.
void ErrorSlot::record(std::string t) {
    std::lock_guard guard(lock);
    if (!text) text = std::move(t);
}
std::optional<std::string> ErrorSlot::take() {
    std::lock_guard guard(lock);
    return text;
}
void ErrorSlot::clear() {
    std::lock_guard guard(lock);
    text.reset();
}

std::string try_error_text(const GpuError& error) {
    return error.kind == ErrorKind::OutOfMemory ? std::string("Out of Memory") : error.message;
}

std::expected<void, pennon::Error> configure_surface(const Device& device, const Surface& surface, TextureFormat format,
                                                     PresentMode present_mode, std::uint32_t width,
                                                     std::uint32_t height, std::uint32_t extra_usage) {
    SurfaceConfiguration config;
    config.usage = TextureRenderAttachment | extra_usage;
    config.format = format;
    config.color_space = format == TextureFormat::Rgba16Float ? ColorSpace::Auto : ColorSpace::Srgb;
    config.width = width;
    config.height = height;
    config.present_mode = present_mode;
    config.desired_maximum_frame_latency = 2;
    config.alpha_mode = CompositeAlphaMode::Auto;
    device.push_error_scope(ErrorFilter::Validation);
    surface.configure(device, config);
    // The pop can fail in two ways: the outer result says the scope itself couldn't be read, the
    // inner optional holds an error that configuring raised. Both become a plain error with the
    // message.
    auto scope = device.pop_error_scope();
    if (!scope) return std::unexpected(pennon::Error(scope.error().message));
    if (*scope) return std::unexpected(pennon::Error((*scope)->message));
    return {};
}

std::expected<void, pennon::Error> show_first_picture(const Device& device, const Queue& queue, const Surface& surface,
                                                      TextureFormat format, PresentMode present_mode,
                                                      std::uint32_t width, std::uint32_t height) {
    // A window without area, such as 0 x 600, counts as success and leaves the surface
    // unconfigured.
    if (width == 0 || height == 0) return {};
    if (auto configured = configure_surface(device, surface, format, present_mode, width, height); !configured)
        return configured;
    // This scope opens after configure_surface has closed its own, and spans everything from
    // getting the texture to presenting it.
    device.push_error_scope(ErrorFilter::Validation);
    auto close_scope = [&]() -> std::expected<void, pennon::Error> {
        auto scope = device.pop_error_scope();
        if (!scope) return std::unexpected(pennon::Error(scope.error().message));
        if (*scope) return std::unexpected(pennon::Error((*scope)->message));
        return {};
    };
    const SurfaceTexture frame = surface.get_current_texture();
    switch (frame.status) {
        case SurfaceStatus::Timeout:
        // No texture came, but the device did nothing wrong, so the try passes. The scope is still
        // popped, its result dropped, to keep pushes and pops paired.
        case SurfaceStatus::Occluded: (void)close_scope(); return {};
        case SurfaceStatus::Outdated:
        case SurfaceStatus::Lost:
        case SurfaceStatus::Invalid:
            (void)close_scope();
            return std::unexpected(
                pennon::Error(fmt::format("the surface can't be drawn to: {}", surface_status_name(frame.status))));
        case SurfaceStatus::Good:
        case SurfaceStatus::Suboptimal: break;
    }
    auto encoder = device.create_command_encoder();
    // The clear to opaque black is the whole picture: the pass has no draw calls, so no pipeline
    // or shader is needed.
    auto pass =
        encoder.begin_render_pass({"", {ColorAttachment{frame.texture, {}, LoadOp::Clear, {0, 0, 0, 1}, true}}});
    pass.end();
    queue.submit({encoder.finish()});
    surface.present();
    return close_scope();
}

void install_try_handlers(const Device& device, const std::shared_ptr<ErrorSlot>& slot) {
    // Both handlers hold their own shared_ptr, so the slot lives as long as either handler does,
    // even after the caller lets go.
    device.on_uncaptured_error([slot](const GpuError& error) { slot->record(try_error_text(error)); });
    // The layer reports no loss for a device its owner let go of, so every report counts.
    device.on_device_lost(
        [slot](std::string_view message) { slot->record(fmt::format("the device was lost: {}", message)); });
}

PresentMode present_mode(const std::vector<PresentMode>& supported, const pennon_render_gpu::EnvLookup& env) {
    const auto value = env("PENNON_PRESENT_MODE");
    if (!value) return PresentMode::Fifo;
    const std::string lower = pennon::ascii_lowercase(*value);
    PresentMode wanted;
    if (lower == "immediate") wanted = PresentMode::Immediate;
    else if (lower == "mailbox") wanted = PresentMode::Mailbox;
    else if (lower == "fifo") wanted = PresentMode::Fifo;
    else return PresentMode::Fifo;
    // A named mode counts only if the surface offers it: "Mailbox" with only Fifo supported logs a
    // warning and gives Fifo. An unset or unknown value gives Fifo without a log line.
    if (std::find(supported.begin(), supported.end(), wanted) != supported.end()) {
        PENNON_INFO(kFirstPictureTarget, "Presenting with {}, as PENNON_PRESENT_MODE says", present_mode_name(wanted));
        return wanted;
    }
    PENNON_WARN(kFirstPictureTarget, "PENNON_PRESENT_MODE: {} isn't supported here", present_mode_name(wanted));
    return PresentMode::Fifo;
}

}  // namespace pennon_gui

// The drawn size follows the governor: both renderers draw below the window's
// size and the window view stretches the picture to fit.
#include "render/gpu/frame_queries.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

namespace pennon_render_software::hybrid {

void HybridRenderBackend::apply_scale() {
    const float r = governor_.applied_ratio();
    const auto before = drawn_size(width_, height_, draw_scale_);
    const auto [w, h] = drawn_size(width_, height_, r);
    draw_scale_ = r;
    if (before == std::pair{w, h}) return;
    if (gpu_.presenter) gpu_.presenter->target_mut().resize(w, h);
    router_.around().viewport_pixels = std::uint64_t{w} * h;
    // What the GPU was measured at belongs to the old size.
    if (router_.side() == Side::Gpu) router_.forget_gpu_figures_now();
    const float factor = cpu_->viewport_dimensions().scale_factor;
    cpu_->set_viewport_dimensions({w, h, factor});
    frame_.whole_frames_left = 3;
    if (gpu_.side) {
        gpu_.handed_over->drain(pennon_platform::now());
        gpu_.side->forget_frames();
        gpu_.side->renderer->set_viewport_dimensions({w, h, factor});
    }
}

std::optional<pennon_render::CommandList> HybridRenderBackend::scale_to_drawn(pennon_render::CommandList& commands) {
    const auto [w, h] = drawn_size(width_, height_, draw_scale_);
    if (w == width_ && h == height_) return std::nullopt;
    std::optional<pennon_render::CommandList> unscaled = commands;
    pennon_render::Matrix by;
    by.a = static_cast<float>(w) / static_cast<float>(width_);
    by.d = static_cast<float>(h) / static_cast<float>(height_);
    pennon_render_gpu::scale_commands(commands, by);
    return unscaled;
}

void HybridRenderBackend::set_auto_scale(bool on) {
    governor_.set_active(on);
    apply_scale();
}

void HybridRenderBackend::set_stage_scale(double scale) {
    governor_.set_stage_scale(static_cast<float>(scale));
    apply_scale();
}

}  // namespace pennon_render_software::hybrid

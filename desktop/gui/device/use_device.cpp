// Putting a made device in use: everything of the controller that belongs to
// a device is replaced in one step on the main thread, and every player moves
// onto the new device set.
#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/device/renewed_family.hpp"
#include "desktop/gui/dialogs/about_logo.hpp"
#include "desktop/gui/fonts/gui_fonts.hpp"
#include "desktop/gui/graphics/first_picture.hpp"
#include "desktop/gui/imgui/gui_renderer.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/window_renderer.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/view_target.hpp"

#include <imgui.h>

namespace pennon_gui {

using namespace pennon_webgpu;

void GuiController::use_device(const std::vector<pennon_player::ActivePlayer*>& players, Made made,
                               std::string_view reason) {
    if (made.surface) {
        const SurfaceCapabilities caps = made.surface->capabilities(made.adapter);
        if (const auto format = preferred_surface_format(caps)) surface_format_ = *format;
        asked_present_mode_ = pennon_gui::present_mode(caps.present_modes);
        present_mode_ = asked_present_mode_;
        surface_ = std::move(made.surface);
        ++surface_generation_;
    }

    const auto old = descriptors_;
    pennon_render_gpu::Descriptors::Options options;
    options.pipeline_cache_path = std::move(made.pipeline_cache_path);
    options.pipeline_cache_read = made.pipeline_cache_read;
    descriptors_ =
        pennon_render_gpu::Descriptors::create(std::move(made.instance), std::move(made.adapter),
                                               std::move(made.device), std::move(made.queue), std::move(options));
    if (old) descriptors_->keep_pipeline_settings_of(*old);
    auto& d = *descriptors_;

    lost_gpu_said_ = false;
    notice_.raise(pennon_platform::now());
    PENNON_INFO("pennon_gui::device", "Notice: Adjusting renderer ({})", reason);

    gui_submissions = std::make_shared<std::deque<SubmissionIndex>>();
    frames_done_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    frames_rendered_ = 0;

    gui_renderer_ = std::make_unique<GuiRenderer>(d.device, surface_format_);
    gui_textures_->bind(gui_renderer_.get(), d.device, d.queue);
    upload_about_logo(*gui_renderer_, d.device, d.queue);
    write_probe_ = d.device.create_buffer({"GUI write probe", 4, BufferCopyDst, false});
    // The font textures are made again on the new device: by the atlas at the
    // next frame, or at once for the toolkit's own font.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(gui_context_);
    if (gui_fonts_) {
        toggle_renewed_family(gui_fonts_->definitions());
        gui_fonts_->use_again();
    } else gui_renderer_->update_font_texture(d.device, d.queue, *ImGui::GetIO().Fonts);
    ImGui::SetCurrentContext(previous);

    choose_view_format();
    movie_view_renderer_ = MovieViewRenderer::new_(d.device, surface_format_, logical_band(band()), size_[1],
                                                   scale_factor(), view_format_);
    texture_shares_ = {1, 1, 1, 1};
    band_fill_.reset();

    // Each player's presenter of CPU pictures (its movie target) moves onto
    // the new device set with a new view of its current size. A player
    // without a target (the plain CPU renderer) has nothing on the device.
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto lock = players[i]->lock();
        pennon_player::WindowRenderer* shown = players[i]->window_renderer();
        MovieTarget* target = movie_targets_ ? movie_targets_->at(i) : nullptr;
        if (auto* gpu = dynamic_cast<pennon_render_gpu::GpuRenderBackend<pennon_render_gpu::ViewTarget>*>(
                &players[i]->player().renderer())) {
            // The all-GPU renderer moves onto the new device set with a new view of its size.
            const auto& source = movie_targets_->gpu_view(i);
            if (!source) pennon::panic("The movie draws into its view");
            source->replace_view(MovieView::new_(movie_view_renderer_, d.device, source->width(), source->height()));
            gpu->replace_device(descriptors_, pennon_render_gpu::ViewTarget(source));
            continue;
        }
        if (shown == nullptr && target == nullptr) continue;
        if (shown == nullptr || target == nullptr) pennon::panic("The movie draws into its view");
        const auto& current = target->presenter.target();
        target->presenter.replace_device(
            descriptors_, MovieView::new_(movie_view_renderer_, d.device, current.width(), current.height()));
        shown->attach_device(descriptors_);
    }

    reconfigure_surface();
    warm_window_draws();
}

}  // namespace pennon_gui

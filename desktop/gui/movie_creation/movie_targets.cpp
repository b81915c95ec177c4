#include "desktop/gui/movie_creation/movie_targets.hpp"

#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/player/active_player.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/hybrid_backend.hpp"

#include <algorithm>

namespace pennon_gui {

MovieTarget::MovieTarget(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors, MovieView view,
                         MoviePresenter::MakeTarget make_target)
    : presenter(std::move(descriptors), std::move(view), std::move(make_target)), window(presenter) {
    presenter.decide_uploads();
}

pennon_player::RendererMaker MovieTargets::renderer_maker(GuiController& controller) {
    return [this, &controller](const pennon_player::RendererSetup& setup) {
        pennon_player::MadeRenderer made = pennon_player::make_renderer(setup);
        auto* hybrid = dynamic_cast<pennon_render_software::hybrid::HybridRenderBackend*>(made.backend.get());
        // The plain CPU renderer (PENNON_RENDERER=gpu in a build without the
        // GPU renderer on views) has no target to give.
        if (!hybrid) {
            targets_.push_back(nullptr);
            return made;
        }
        const auto& descriptors = controller.descriptors();
        // The controller's movie-view renderer of the moment: a new device brings a new one.
        auto make_view = [&controller](const pennon_render_gpu::Descriptors& on, std::uint32_t w, std::uint32_t h) {
            return MovieView::new_(controller.movie_view_renderer(), on.device, std::max(w, 1u), std::max(h, 1u));
        };
        const auto [width, height] = controller.size();
        auto target = std::make_unique<MovieTarget>(descriptors, make_view(*descriptors, width, height), make_view);
        target->presenter.set_viewport(std::max(setup.width, 1u), std::max(setup.height, 1u));
        hybrid->set_window_target(&target->window);
        target->hybrid = hybrid;
        targets_.push_back(std::move(target));
        return made;
    };
}

std::optional<MovieFrame> MovieTargets::frame(std::size_t index, pennon_player::ActivePlayer& player) {
    if (index >= targets_.size() || !targets_[index]) return std::nullopt;
    MovieTarget& t = *targets_[index];
    const auto viewport = t.hybrid->viewport_dimensions();
    t.presenter.set_viewport(std::max(viewport.width, 1u), std::max(viewport.height, 1u));
    MovieFrame frame;
    frame.player = &player.player();
    frame.view = &t.presenter.target();
    std::tie(frame.drawn_width, frame.drawn_height) = t.presenter.drawn_size();
    if (const auto& changes = t.hybrid->changes(); changes.counter > 0)
        frame.renderer_change.emplace(static_cast<std::uint32_t>(changes.counter), changes.last.describe());
    return frame;
}

}  // namespace pennon_gui

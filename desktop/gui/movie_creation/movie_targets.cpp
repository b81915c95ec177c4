/*
 * Builds the renderer of each new player together with the view it shows in, and later describes
 * that view as a frame for the window's redraw. Each run of the maker takes one of two paths: the
 * all-GPU renderer draws straight into a view, while the hybrid one hands its pictures to a
 * presenter that owns the view. Either way one entry is pushed to both vectors, null in the one
 * not used, so an index means the same player in both. frame() picks its path by which entry is
 * filled.
 */
#include "desktop/gui/movie_creation/movie_targets.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/movie/movie_view_renderer.hpp"
#include "desktop/player/active_player.hpp"
#include "desktop/player/all_gpu_path.hpp"
#include "desktop/player/renderer_rules.hpp"
#include "desktop/player/window_hybrid.hpp"
#include "desktop/player/window_renderer.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/software/hybrid/draw_scale/renderer_change.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace pennon_gui {

// The window is built from the presenter, so the presenter has to stay declared before it in the
// struct.
MovieTarget::MovieTarget(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors, MovieView view,
                         MoviePresenter::MakeTarget make_target)
    : presenter(std::move(descriptors), std::move(view), std::move(make_target)), window(presenter) {
    presenter.decide_uploads();
}

// The device set, the view renderer and the surface size are read from the controller at each
// call, not when the maker is made, so one maker keeps working after a resize or a new device.
pennon_player::RendererMaker MovieTargets::renderer_maker(GuiController& controller) {
    return [this, &controller](const pennon_player::RendererSetup& setup) {
        pennon_player::say_game_mode(setup.gamemode);
        const auto& descriptors = controller.descriptors();
        // The controller's movie-view renderer of the moment: a new device brings a new one.
        auto make_view = [&controller](const pennon_render_gpu::Descriptors& on, std::uint32_t w, std::uint32_t h) {
            return MovieView::new_(controller.movie_view_renderer(), on.device, std::max(w, 1u), std::max(h, 1u));
        };
        const auto [surface_width, surface_height] = controller.size();
        // A surface can report a zero side, and a texture can't have one: 0 by 600 becomes 1 by
        // 600.
        const std::uint32_t width = std::max(surface_width, 1u), height = std::max(surface_height, 1u);
        const std::uint32_t limit = descriptors->limits.max_texture_dimension_2d;

        if (!pennon_render_software::hybrid::enabled()) {
            PENNON_INFO("pennon_desktop::player", "PENNON_RENDERER=gpu: drawing with the old all-GPU path");
            // Checked before the view is made, so a refused size ends with its reason instead of
            // reaching texture creation.
            if (auto refused = pennon_player::size_refusal(limit, width, height))
                pennon::panic(fmt::format("Couldn't create the GPU rendering backend: {}", *refused));
            auto source = std::make_shared<MovieViewSource>(make_view(*descriptors, width, height),
                                                            [&controller, make_view](std::uint32_t w, std::uint32_t h) {
                                                                // Looks up the descriptors again when called, so a
                                                                // resize after a device change makes its view on the
                                                                // current device.
                                                                return make_view(*controller.descriptors(), w, h);
                                                            });
            auto made = pennon_player::make_all_gpu_renderer(setup, descriptors, pennon_render_gpu::ViewTarget(source));
            if (!made) pennon::panic(fmt::format("Couldn't create the GPU rendering backend: {}", made.error()));
            // The null entry keeps both vectors the same length, and makes at() return null for
            // this player.
            targets_.push_back(nullptr);
            gpu_views_.push_back(std::move(source));
            return std::move(*made);
        }

        if (auto refused = pennon_player::size_refusal(limit, width, height))
            pennon::panic(fmt::format("Couldn't create the renderer: {}", *refused));
        auto target = std::make_unique<MovieTarget>(descriptors, make_view(*descriptors, width, height), make_view);
        // The view has the surface's size, but the player draws at the size in its setup, which
        // may differ.
        target->presenter.set_viewport(std::max(setup.width, 1u), std::max(setup.height, 1u));
        // The renderer is given a plain pointer to the window. The target lives on the heap, so
        // that address holds when the unique_ptr moves into targets_ and when the vector grows.
        auto made = pennon_player::make_window_hybrid(setup, descriptors, &target->window, width, height);
        if (!made) pennon::panic(fmt::format("Couldn't create the renderer: {}", made.error()));
        // Taken before the result is moved out to the player. It doesn't own the renderer, so
        // frame() must not be called for a player that is gone.
        target->renderer = made->window.get();
        targets_.push_back(std::move(target));
        gpu_views_.push_back(nullptr);
        return std::move(*made);
    };
}

// The static empty pointer gives an index past the end something to refer to, since the result is
// a reference.
const std::shared_ptr<MovieViewSource>& MovieTargets::gpu_view(std::size_t index) const {
    static const std::shared_ptr<MovieViewSource> none;
    return index < gpu_views_.size() ? gpu_views_[index] : none;
}

// The frame borrows the player and the view by pointer, so it must not be kept past clear().
std::optional<MovieFrame> MovieTargets::frame(std::size_t index, pennon_player::ActivePlayer& player) {
    if (const auto& source = gpu_view(index)) {
        // The all-GPU renderer drew straight into its view, at the view's size.
        MovieFrame frame;
        frame.player = &player.player();
        frame.view = &source->view();
        frame.drawn_width = source->view().width();
        frame.drawn_height = source->view().height();
        return frame;
    }
    if (index >= targets_.size() || !targets_[index]) return std::nullopt;
    MovieTarget& t = *targets_[index];
    const auto viewport = t.renderer->viewport_dimensions();
    t.presenter.set_viewport(std::max(viewport.width, 1u), std::max(viewport.height, 1u));
    MovieFrame frame;
    frame.player = &player.player();
    frame.view = &t.presenter.target();
    std::tie(frame.drawn_width, frame.drawn_height) = t.presenter.drawn_size();
    // A counter of 0 means the renderer hasn't changed course, and renderer_change stays empty.
    if (const auto& changes = t.renderer->changes(); changes.counter > 0)
        frame.renderer_change.emplace(static_cast<std::uint32_t>(changes.counter), changes.last.describe());
    return frame;
}

}  // namespace pennon_gui

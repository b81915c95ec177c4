#pragma once
// The movie views that movie creation makes, one per player in the player
// list's order: the target of that player's presenter of CPU pictures (the
// hybrid renderer), or the view the all-GPU renderer draws into
// ("PENNON_RENDERER=gpu"); the renderer maker that builds them, and each
// player's frame for the window's redraw.
#include "desktop/gui/movie/movie_presenter.hpp"
#include "desktop/gui/movie_creation/movie_view_source.hpp"
#include "desktop/player/renderer.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace pennon_player {
class ActivePlayer;
class WindowRenderer;
}  // namespace pennon_player
namespace pennon_render_gpu {
class Descriptors;
}

namespace pennon_gui {

class GuiController;
struct MovieFrame;

// One player's view and the presenter that shows its CPU pictures there.
struct MovieTarget {
    MovieTarget(std::shared_ptr<pennon_render_gpu::Descriptors> descriptors, MovieView view,
                MoviePresenter::MakeTarget make_target);
    MoviePresenter presenter;
    MoviePresenterWindow window;
    // The renderer showing its pictures here (owned by its player), whose
    // changes of course the window's notice follows.
    pennon_player::WindowRenderer* renderer = nullptr;
};

class MovieTargets {
public:
    // The maker a window's player controller builds every player's renderer
    // with: a view on the controller's device set sized to its surface, and
    // the hybrid renderer showing its pictures there, or the all-GPU renderer
    // drawing into it. A view past the device's largest texture, or a
    // renderer that can't be made, is fatal. The controller and these targets
    // outlive the players made.
    pennon_player::RendererMaker renderer_maker(GuiController& controller);

    // Only once the players drawing into them are gone.
    void clear() {
        targets_.clear();
        gpu_views_.clear();
    }
    std::size_t size() const { return targets_.size(); }
    // None for a player whose renderer has no presenter (the all-GPU
    // renderer, the plain CPU renderer).
    const MovieTarget* at(std::size_t index) const { return index < targets_.size() ? targets_[index].get() : nullptr; }
    MovieTarget* at(std::size_t index) { return index < targets_.size() ? targets_[index].get() : nullptr; }

    // The frame of the player at `index` of the list (its lock held by the
    // caller); none when it has no view. The presenter takes its renderer's
    // viewport first, so the drawn size follows the player's.
    std::optional<MovieFrame> frame(std::size_t index, pennon_player::ActivePlayer& player);

    // The view the all-GPU renderer of the player at `index` draws into, if it has one.
    const std::shared_ptr<MovieViewSource>& gpu_view(std::size_t index) const;

private:
    std::vector<std::unique_ptr<MovieTarget>> targets_;
    // Beside `targets_`, index by index.
    std::vector<std::shared_ptr<MovieViewSource>> gpu_views_;
};

}  // namespace pennon_gui

// Starting a movie in the window: the old players go, the main movie and its
// companions are made on views of their own, laid out beside or as tabs, and
// the GUI's per-movie state and volume are set for them.
#include "desktop/gui/movie_creation/create_movie.hpp"
#include "desktop/gui/menu_bar/menu_bar.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "core/audio/backend.hpp"
#include "core/player/player.hpp"
#include "desktop/gui/controller/gui_controller.hpp"
#include "desktop/gui/dialogs/dialogs.hpp"
#include "desktop/gui/movie_creation/movie_targets.hpp"
#include "desktop/player/controller.hpp"

#include <fmt/format.h>

namespace pennon_gui {
namespace {

constexpr const char* kMovieCreationTarget = "pennon_gui::movie_creation";

}  // namespace

std::string opening_line(const pennon_player::ContentDescriptor& movie) {
    if (movie.dir) return fmt::format("Opening {} within {}", movie.url.href(), movie.dir->string());
    return fmt::format("Opening {}", movie.url.href());
}

std::array<double, 4> beside_clear_color(pennon_webgpu::TextureFormat surface_format) {
    // Red 83 of 255, in linear light for a surface that encodes to sRGB itself.
    const double red = pennon_webgpu::is_srgb(surface_format) ? 0.08650046203654976 : 83.0 / 255.0;
    return {red, 0.0, 0.0, 1.0};
}

std::vector<std::optional<std::string>> movie_tab_names_of(const pennon_player::PlayerController& players) {
    std::vector<std::optional<std::string>> names;
    if (players.players().size() < 2 || players.side_pane_beside()) return names;
    for (const auto& p : players.players()) {
        // The main movie's tab says so in the GUI's language unless the launch titles it.
        const bool main_untitled = p->role() == pennon_player::Role::Main && !p->options().title;
        if (p->name().empty() || main_untitled) names.emplace_back();
        else names.emplace_back(p->name());
    }
    return names;
}

MovieTargets& GuiController::movie_targets() {
    if (!movie_targets_) movie_targets_ = std::make_shared<MovieTargets>();
    return *movie_targets_;
}

void GuiController::create_movie(pennon_player::PlayerController& players, pennon_player::LaunchOptions options,
                                 pennon_player::ContentDescriptor movie) {
    PENNON_INFO(kMovieCreationTarget, "{}", opening_line(movie));
    // The old players go before any new one is made; their views after them.
    players.close();
    movie_targets().clear();
    gui_->on_player_destroyed();
    main_placement.reset();
    beside_placement.reset();
    clear_color = {0, 0, 0, 1};
    update_movie_view_resolution();

    // What Reload, Add bookmark and a restart by the movie make again.
    gui_->menu_bar().current_movie = MenuBar::CurrentMovie{movie, options};
    gui_->replace_open_dialog(options, movie);
    // The bus, the placements and the companions' own options are the player controller's.
    players.create(options, std::move(movie), pennon_player::RendererSetup{size_[0], size_[1], true});
    // The beside movie's letterbox colour needs the player core's setting, which it has not yet.

    gui_->movie_tab_names = movie_tab_names_of(players);
    if (players.side_pane_beside()) clear_color = beside_clear_color(surface_format_);
    update_movie_view_resolution();

    const float volume = volume_of(gui_->dialogs().volume_controls);
    pennon_player::ActivePlayer* main = players.current_player();
    if (!main) pennon::panic("Player must exist after being created.");
    for (const auto& p : players.players()) {
        auto lock = p->lock();
        p->player().audio().set_volume(volume);
    }
}

}  // namespace pennon_gui

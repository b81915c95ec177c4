/*
 * Draws the body of a movie window: the panel selectors, then the chosen panel. The choice is kept
 * in `window.open_panel`, and a click changes it before the panel is picked, so the new one shows
 * in the same frame.
 */
#include "core/debug_ui/movie_window.hpp"

#include <imgui.h>

#include "core/debug_ui/known_movies.hpp"

namespace pennon_debug_ui {

void show_movie_window(pennon_core::MovieWindow& window, pennon_core::UpdateContext& ctx, MovieRef movie,
                       std::vector<pennon_core::Message>& messages) {
    using pennon_core::MoviePanel;
    // Sized to their text so that the two sit on one row.
    if (ImGui::Selectable("Information", window.open_panel == MoviePanel::Information, 0,
                          ImGui::CalcTextSize("Information")))
        window.open_panel = MoviePanel::Information;
    const auto library = library_of_movie(ctx, movie);
    // Without characters only the selector is left out; `open_panel` keeps its value.
    if (library && (*library)->character_count() > 0) {
        ImGui::SameLine();
        if (ImGui::Selectable("Characters", window.open_panel == MoviePanel::Characters, 0,
                              ImGui::CalcTextSize("Characters")))
            window.open_panel = MoviePanel::Characters;
    }
    ImGui::Separator();
    if (window.open_panel == MoviePanel::Information) show_movie_information(movie, messages);
    else show_movie_characters(window, ctx, movie);
}

}  // namespace pennon_debug_ui

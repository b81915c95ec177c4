/*
 * Draws the Characters panel: a search field above a three-column table of id, kind and export
 * name. The library is copied before drawing, and a movie without one gives an empty table.
 */
#include <imgui.h>

#include <string>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/known_movies.hpp"
#include "core/debug_ui/movie_character_rows.hpp"
#include "core/debug_ui/movie_window.hpp"

namespace pennon_debug_ui {

void show_movie_characters(pennon_core::MovieWindow& window, pennon_core::UpdateContext& ctx, MovieRef movie) {
    MovieLibraryCopy library;
    if (const auto found = library_of_movie(ctx, movie)) library = copy_movie_library(**found);
    // Runs before the rows are built, so an edit filters the table in the same frame.
    string_input("##search", "Search for name or ID", window.search);
    if (!ImGui::BeginTable("characters", 3)) return;
    for (const auto& row : movie_character_rows(library, window.search)) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        label(std::to_string(row.id));
        ImGui::TableSetColumnIndex(1);
        label(row.kind);
        ImGui::TableSetColumnIndex(2);
        label(row.export_name);
    }
    ImGui::EndTable();
}

}  // namespace pennon_debug_ui

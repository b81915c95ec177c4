#pragma once
// The movie window's body: the panel row, then "Information" (header,
// flags, parameters and "Save File...") or "Characters" (the library).
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/movie_window_state.hpp"
#include "core/debug_ui/movie_button.hpp"

namespace pennon_debug_ui {

void show_movie_window(pennon_core::MovieWindow& window, pennon_core::UpdateContext& ctx, MovieRef movie,
                       std::vector<pennon_core::Message>& messages);
void show_movie_information(MovieRef movie, std::vector<pennon_core::Message>& messages);
void show_movie_characters(pennon_core::MovieWindow& window, pennon_core::UpdateContext& ctx, MovieRef movie);

}  // namespace pennon_debug_ui

#pragma once
// The "Known Movie List": every movie the library knows, filtered by URL,
// each with its button, script machine, declared size and a save button.
#include <vector>

#include "core/debug/debug_message.hpp"
#include "core/debug/movie_window_state.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The whole window; false once its close button was clicked.
bool show_movie_list(pennon_core::MovieListWindow& window, pennon_core::UpdateContext& ctx,
                     std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui

#pragma once
// Every movie the player's library knows and that is still alive, in the
// library table's own order.
#include <optional>
#include <vector>

#include "core/debug_ui/movie_button.hpp"
#include "core/library/movie_library.hpp"

namespace pennon_debug_ui {

std::vector<MovieRef> known_movies(pennon_core::UpdateContext& ctx);
// None when the movie has no library (yet).
std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> library_of_movie(pennon_core::UpdateContext& ctx,
                                                                            MovieRef movie);

}  // namespace pennon_debug_ui

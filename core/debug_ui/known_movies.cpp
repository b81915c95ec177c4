/*
 * Reads the library's table of movie libraries, whose keys do not keep their movies alive. One
 * function lists the movies that can still be reached, the other looks up the library of a given
 * movie.
 */
#include "core/debug_ui/known_movies.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

std::vector<MovieRef> known_movies(pennon_core::UpdateContext& ctx) {
    std::vector<MovieRef> movies;
    ctx.root.library.movie_libraries.for_each([&](const auto& key, const auto&) {
        // Entries of collected movies wait for the next settling.
        if (const auto movie = key.upgrade(ctx.mc)) movies.push_back(movie);
    });
    return movies;
}

std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> library_of_movie(pennon_core::UpdateContext& ctx,
                                                                            MovieRef movie) {
    const auto* library = ctx.root.library.movie_libraries.get(movie);
    if (!library) return std::nullopt;
    // Returns a copy of the garbage-collected pointer, so the caller holds no address inside the
    // table.
    return *library;
}

}  // namespace pennon_debug_ui

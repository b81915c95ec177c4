/*
 * Connects a movie to the queue of debug messages. A movie reference is turned into a handle
 * before it goes into a message, and the handle is turned back into a reference with the same root
 * set. Opening a window and saving a file are only requested here, by appending to `messages`.
 */
#include "core/debug_ui/movie_button.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/debug/identity_text.hpp"
#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/swf_export.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_debug_ui {

std::string movie_identity_text(MovieRef movie) { return pennon_core::identity_text(movie.get()); }

pennon_core::MovieHandle make_movie_handle(pennon_core::UpdateContext& ctx, MovieRef movie) {
    // fetch_movie must look in this same `dynamic_roots` set to find the movie again.
    return pennon_core::MovieHandle::make(ctx.mc, ctx.root.dynamic_roots, movie);
}

MovieRef fetch_movie(pennon_core::UpdateContext& ctx, const pennon_core::MovieHandle& handle) {
    return handle.fetch(ctx.root.dynamic_roots);
}

void open_movie_button(pennon_core::UpdateContext& ctx, MovieRef movie, std::vector<pennon_core::Message>& messages) {
    if (text_button(fmt::format("SWF {}", movie_identity_text(movie)), movie.get()))
        messages.emplace_back(pennon_core::debug_message::OpenMovieWindow{make_movie_handle(ctx, movie)});
}

void save_swf(MovieRef movie, std::vector<pennon_core::Message>& messages) {
    auto bytes = rebuild_swf(*movie);
    if (!bytes) {
        PENNON_ERROR("pennon_debug_ui", "Couldn't write swf: {}", bytes.error());
        return;
    }
    // The rebuilt bytes are moved into the message, not copied.
    messages.emplace_back(pennon_core::debug_message::SaveToFile{
        pennon_core::ItemToSave{suggested_swf_name(movie->url, movie_identity_text(movie)), std::move(*bytes)}});
}

}  // namespace pennon_debug_ui

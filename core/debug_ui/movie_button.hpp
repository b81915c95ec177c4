#pragma once
// What every debug window shares about a movie: its identity text, its
// handle, the button that opens its window and the request to save it as a
// rebuilt SWF file.
#include <string>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/debug/debug_message.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

using MovieRef = pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData>;

// "0x…" of the movie's data object.
std::string movie_identity_text(MovieRef movie);

pennon_core::MovieHandle make_movie_handle(pennon_core::UpdateContext& ctx, MovieRef movie);
MovieRef fetch_movie(pennon_core::UpdateContext& ctx, const pennon_core::MovieHandle& handle);

// "SWF {identity}"; a click asks for the movie's window.
void open_movie_button(pennon_core::UpdateContext& ctx, MovieRef movie, std::vector<pennon_core::Message>& messages);
inline void open_movie_button(pennon_core::UpdateContext& ctx, const pennon_common::tag_utils::SwfMovie& movie,
                              std::vector<pennon_core::Message>& messages) {
    open_movie_button(ctx, movie.gc(), messages);
}

// Queues the rebuilt file under its suggested name; a failure is logged
// and queues nothing.
void save_swf(MovieRef movie, std::vector<pennon_core::Message>& messages);

}  // namespace pennon_debug_ui

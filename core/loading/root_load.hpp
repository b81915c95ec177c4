#pragma once
// The root movie: fetched through the player's navigator, read whole, checked
// as a SWF and installed at level 0. Failures reach the host's UI backend and
// end the load with the load's error; the player then stays without a movie.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/backend/navigator.hpp"
#include "core/common/swf_movie.hpp"

namespace pennon_core {
struct SharedPlayer;
struct UpdateContext;
}  // namespace pennon_core

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::LoadResult;

// Installs a movie as the player's root: the player's root values (frame
// rate, stage and movie size, script objects), the stage when there is none
// yet, and the root clip at depth 0. The clip's tags are read by the frames'
// preload steps under the player's load behaviour.
std::expected<void, LoadError> install_root_movie(pennon_core::UpdateContext& ctx,
                                                  pennon_common::tag_utils::SwfMovieData movie);

// Told the movie's header once, before the movie is installed.
using OnMetadata = std::function<void(const swf::HeaderExt&)>;

// The host runs this once per player (NavigatorBackend::spawn_future, or a
// poll loop of its own). It keeps the player alive until it ends and takes
// the player's lock only within single steps.
pennon::Future<LoadResult> load_root_movie(std::shared_ptr<pennon_core::SharedPlayer> player,
                                           pennon_core::Request request,
                                           std::vector<std::pair<std::string, std::string>> parameters,
                                           OnMetadata on_metadata);

}  // namespace pennon_loading

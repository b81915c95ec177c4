#pragma once
// A movie or image loaded into a clip, a level or a Loader: the load is
// registered with the load manager and carried out by one future, which
// fetches, prepares the target, downloads the body and hands it over. It
// holds the player by its shared handle and locks it one step at a time,
// never across a wait.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/backend/navigator.hpp"
#include "core/loading/load_manager.hpp"

namespace pennon_core {
struct SharedPlayer;
class Player;
}  // namespace pennon_core

namespace pennon_loading {

// Registers the load and gives its future, for NavigatorBackend::spawn_future.
pennon::Future<pennon_core::LoadResult> load_movie_into_clip(pennon_core::UpdateContext& ctx, DisplayObject target,
                                                             pennon_core::Request request,
                                                             std::optional<std::string> loader_url,
                                                             LoaderVmData vm_data);

// Loader.loadBytes: registers the load (its VM data carries the caller's
// sandbox) and hands the bytes over at once as "{caller}/[[DYNAMIC]]/1".
// A movie completes when the frame ends, an image a frame later.
std::expected<void, pennon_core::LoadError> load_bytes_into_loader(pennon_core::UpdateContext& ctx,
                                                                   DisplayObject target,
                                                                   std::span<const std::uint8_t> bytes,
                                                                   Avm2LoaderData vm_data,
                                                                   const std::string& caller_url);

// One step inside an update: then the queued actions, the drag and a
// collection step.
void player_update(pennon_core::Player& player, const std::function<void(pennon_core::UpdateContext&)>& step);
// The same without the collection step, for a caller that has it later.
void player_update_uncollected(pennon_core::Player& player,
                               const std::function<void(pennon_core::UpdateContext&)>& step);

}  // namespace pennon_loading

#pragma once
// What a movie load tells its scripts: ActionScript 1/2 hears it through the
// listeners of its MovieClipLoader, ActionScript 3 through events on the
// Loader's LoaderInfo. Every operation finds its load by handle first; a
// load that is gone gives Cancelled and tells nobody.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "core/backend/navigator.hpp"
#include "core/loading/load_manager.hpp"
#include "core/seams/script_value.hpp"

namespace pennon_loading {

using MovieResult = std::expected<void, pennon_core::LoadError>;

MovieResult movie_loader_progress(pennon_core::UpdateContext& ctx, LoaderHandle handle, std::uint64_t loaded,
                                  std::uint64_t total);
// The content (none for unknown ActionScript 1/2 content) has arrived: the
// load becomes Loaded.
MovieResult movie_loader_complete(pennon_core::UpdateContext& ctx, LoaderHandle handle,
                                  std::optional<DisplayObject> content, std::uint16_t status);
// The load failed: the target shows an empty movie; ActionScript 1/2 hears
// "LoadNeverCompleted" when the body broke off, "URLNotFound" otherwise.
MovieResult movie_loader_error(pennon_core::UpdateContext& ctx, LoaderHandle handle, std::string_view message,
                               std::uint16_t status, bool redirected, std::string_view url, bool never_completed);

// "open" on an ActionScript 3 load's LoaderInfo.
MovieResult movie_loader_start(pennon_core::UpdateContext& ctx, LoaderHandle handle);

// The target's ActionScript 1/2 object, or undefined.
pennon_core::ScriptValue avm1_target_value(const DisplayObject& target);

// Calls the broadcaster's "broadcastMessage" with the event and arguments,
// when the load is an ActionScript 1/2 one with a broadcaster.
void broadcast_avm1(pennon_core::UpdateContext& ctx, const MovieLoader& loader, std::string_view event,
                    std::vector<pennon_core::ScriptValue> args);

pennon_core::LoadError cancelled();

}  // namespace pennon_loading

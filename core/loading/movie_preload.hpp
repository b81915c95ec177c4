#pragma once
// Loaded movies preload frame by frame within the player's time budget,
// reporting progress as they go and completion when they are done.
#include <cstdint>
#include <expected>

#include "core/loading/movie_events.hpp"

namespace pennon_core {
struct ExecutionLimit;
}

namespace pennon_loading {

// True when the content finished preloading.
std::expected<bool, pennon_core::LoadError> movie_preload_tick(pennon_core::UpdateContext& ctx, LoaderHandle handle,
                                                               pennon_core::ExecutionLimit& limit,
                                                               std::uint16_t status);

}  // namespace pennon_loading

#pragma once
// Loads in progress: a load is counted from the moment its future is made
// until that future ends or is dropped. The collector's pacing, the room-join
// test and the renderer read the count.
#include <cstdint>

#include "core/backend/navigator.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

// `load`, counted among the player's loads in progress while it runs.
pennon::Future<pennon_core::LoadResult> counted_load(pennon_core::UpdateContext& ctx,
                                                     pennon::Future<pennon_core::LoadResult> load);

}  // namespace pennon_loading

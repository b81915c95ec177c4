#pragma once
// The player's load manager: one per player, in its arena, reached from the
// root; and the frame's duties over it.
#include <memory>

#include "core/loading/load_manager.hpp"
#include "core/seams/load_service.hpp"
#include "gc/gc.hpp"

namespace pennon_loading {

// The player's manager, made on first use.
pennon_gc::Gc<LoadManager> load_manager(pennon_core::UpdateContext& ctx);

// What the player's frame calls: the manager's two per-frame duties.
std::unique_ptr<pennon_core::LoadService> make_load_service();

}  // namespace pennon_loading

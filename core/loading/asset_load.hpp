#pragma once
// The movies an ImportAssets tag names: fetched, made into a clip that is
// never placed, and preloaded whole in one update, which moves the named
// definitions into the importing movie's library; the importing timeline
// waits meanwhile.
#include "core/timeline/exports_imports.hpp"

namespace pennon_loading {

// Spawns the load of `request` (the installed asset loader).
void load_asset_movie(pennon_core::UpdateContext& ctx, pennon_timeline::AssetImport request);

}  // namespace pennon_loading

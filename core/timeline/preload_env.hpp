#pragma once
// What a preload slice knows of its surroundings beyond the timeline itself:
// the update (script machines, settings), the movie, the clip whose timeline
// it is, and the asset loader for imports. Every part may be absent: a bare
// preload (tools, tests) has none and skips what needs them.
#include <optional>

#include "core/display/ops.hpp"

namespace pennon_timeline {

class AssetLoader;

struct PreloadEnv {
    pennon_core::UpdateContext* ctx = nullptr;
    const pennon_common::tag_utils::SwfMovieData* movie = nullptr;
    // The clip preloaded at the top level (never a nested sprite's).
    std::optional<pennon_display::DisplayObject> clip;
    AssetLoader* loader = nullptr;

    // The movie runs on ActionScript 3 (header flag, not marked AVM1).
    bool as3() const { return movie && movie->is_action_script_3(); }
};

}  // namespace pennon_timeline

#pragma once
// What a preload slice knows of its surroundings beyond the timeline itself:
// the update (script machines, settings), the movie, the clip whose timeline
// it is, and the asset loader for imports. Every part may be absent: a bare
// preload (tools, tests) has none and skips what needs them.
#include <optional>

#include "core/display/ops.hpp"
#include "core/timeline/define_target.hpp"

namespace pennon_timeline {

class AssetLoader;

struct PreloadEnv {
    pennon_core::UpdateContext* ctx = nullptr;
    const pennon_common::tag_utils::SwfMovieData* movie = nullptr;
    // The clip preloaded at the top level (never a nested sprite's).
    std::optional<pennon_display::DisplayObject> clip;
    AssetLoader* loader = nullptr;
    // Where definitions go; without it, the library of the clip's movie
    // when there is a clip, else definitions are skipped.
    DefineTarget* define = nullptr;

    // The movie runs on ActionScript 3 (header flag, not marked AVM1).
    bool as3() const { return movie && movie->is_action_script_3(); }
};

// The surroundings of a preload whose definitions go to `target`.
inline PreloadEnv env_for(DefineTarget& target) {
    PreloadEnv env;
    env.ctx = &target.ctx;
    env.movie = &*target.movie;
    env.define = &target;
    return env;
}

}  // namespace pennon_timeline

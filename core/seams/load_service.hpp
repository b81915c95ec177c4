#pragma once
// The load manager's per-frame duties, as the frame asks for them. The core
// does not depend on the loading library: the root movie's load gives the
// player its implementation (Player::set_load_service).
#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "core/frame/preload_error.hpp"

namespace pennon_core {

struct UpdateContext;
struct ExecutionLimit;

class LoadService {
public:
    virtual ~LoadService() = default;
    // After the clips' ActionScript 1/2 frames: finished ActionScript 1/2
    // loads are reported and retired with failed ones.
    virtual void movie_clip_on_load(UpdateContext& ctx) = 0;
    // Last in the ActionScript 3 exit phase: loaded content hears "init" and
    // "complete".
    virtual void run_exit_frame(UpdateContext& ctx) = 0;
    // The preload step: the loads present now are listed once, then each
    // still preloading is given its slice of the limit in turn (finished, or
    // the error); none for the others.
    virtual std::size_t list_loaders(UpdateContext& /*ctx*/) { return 0; }
    // After the frame's actions: what was left to run once the frame ended
    // (the completions of loadBytes).
    virtual void post_frame_callbacks(UpdateContext& /*ctx*/) {}
    virtual std::optional<std::expected<bool, PreloadError>> preload_loader(UpdateContext& /*ctx*/,
                                                                            std::size_t /*index*/,
                                                                            ExecutionLimit& /*limit*/) {
        return std::nullopt;
    }
};

}  // namespace pennon_core

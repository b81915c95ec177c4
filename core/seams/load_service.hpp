#pragma once
// The load manager's per-frame duties, as the frame asks for them. The core
// does not depend on the loading library: the root movie's load gives the
// player its implementation (Player::set_load_service).
namespace pennon_core {

struct UpdateContext;

class LoadService {
public:
    virtual ~LoadService() = default;
    // After the clips' ActionScript 1/2 frames: finished ActionScript 1/2
    // loads are reported and retired with failed ones.
    virtual void movie_clip_on_load(UpdateContext& ctx) = 0;
    // Last in the ActionScript 3 exit phase: loaded content hears "init" and
    // "complete".
    virtual void run_exit_frame(UpdateContext& ctx) = 0;
};

}  // namespace pennon_core

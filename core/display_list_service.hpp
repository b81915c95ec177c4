#pragma once
// What the player's frame asks of the display list. The core does not depend
// on the display list's library: the host (or a test) gives the player an
// implementation with Player::set_display_list.
namespace pennon_core {

struct UpdateContext;

class DisplayListService {
public:
    virtual ~DisplayListService() = default;
    // Takes the AVM1 side's unload list and finishes the removal of every
    // object still waiting for it.
    virtual void finish_pending_removals(UpdateContext& ctx) = 0;
    // The ActionScript 3 frame phases, from the stage down.
    virtual void enter_frame(UpdateContext& ctx) = 0;
    virtual void construct_frame(UpdateContext& ctx) = 0;
    virtual void run_frame_scripts(UpdateContext& ctx) = 0;
};

}  // namespace pennon_core

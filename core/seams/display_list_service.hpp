#pragma once
// What the player's frame asks of the display list. The core does not depend
// on the display list's library: the host (or a test) gives the player an
// implementation with Player::set_display_list.
#include <optional>

#include "gc/gc.hpp"

namespace pennon_core {

struct UpdateContext;
struct ExecutionLimit;
struct RootBytes;
class SoundOwners;

class DisplayListService {
public:
    virtual ~DisplayListService() = default;
    // Takes the AVM1 side's unload list and finishes the removal of every
    // object still waiting for it.
    virtual void finish_pending_removals(UpdateContext& ctx) = 0;
    // The AVM1 frame: the pending removals finish, then every clip of the
    // AVM1 execution list runs its frame.
    virtual void run_avm1_frame(UpdateContext& ctx) { finish_pending_removals(ctx); }
    // What the action queue's drop rule reads of an action's target clip: its
    // movie is ActionScript 3; it was unloaded; it waits for its unload.
    virtual bool clip_is_avm2(pennon_gc::GcErased /*clip*/) { return false; }
    virtual bool clip_unloaded(pennon_gc::GcErased /*clip*/) { return false; }
    virtual bool clip_pending_unload(pennon_gc::GcErased /*clip*/) { return false; }
    // What the sound manager asks about the objects owning sounds.
    virtual SoundOwners* sound_owners() { return nullptr; }
    // The clip at level 0, on whose behalf sound completions run.
    virtual std::optional<pennon_gc::GcErased> level0_clip(UpdateContext& /*ctx*/) { return std::nullopt; }
    // The ActionScript 3 frame phases, from the stage down.
    virtual void enter_frame(UpdateContext& ctx) = 0;
    virtual void construct_frame(UpdateContext& ctx) = 0;
    virtual void run_frame_scripts(UpdateContext& ctx) = 0;
    // The stage as a frame starts: the in-frame mark, the Smooth Motion flag,
    // the picture counter and the frame count.
    virtual void begin_frame(UpdateContext& /*ctx*/, bool /*smooth_motion*/) {}
    // The ActionScript 3 frame: its phases over the stage and the orphans.
    virtual void run_avm2_phases(UpdateContext& /*ctx*/) {}
    // The frame is over: the in-frame mark is cleared.
    virtual void end_frame(UpdateContext& /*ctx*/) {}
    // A script called the stage's invalidate since the last "render" broadcast.
    virtual bool render_requested(UpdateContext& /*ctx*/) { return false; }
    // After the "render" broadcast: the request is answered and the stage's
    // picture counter moves on.
    virtual void answer_render_request(UpdateContext& /*ctx*/) {}
    // Smooth Motion turned on or off: the stage's flag follows.
    virtual void set_smooth_motion(UpdateContext& /*ctx*/, bool /*on*/) {}
    // The stage's scripts hear that a NoScale stage changed size, or that
    // the display state changed.
    virtual void stage_resized(UpdateContext& /*ctx*/) {}
    virtual void fullscreen_changed(UpdateContext& /*ctx*/) {}
    // The player's preload step: the movie clip at depth 0 of the stage, its
    // next preload slice within the limit (true once complete) and its byte
    // counts.
    virtual bool has_root_clip(UpdateContext& /*ctx*/) { return false; }
    virtual bool preload_root(UpdateContext& /*ctx*/, ExecutionLimit& /*limit*/) { return true; }
    virtual void root_bytes(UpdateContext& /*ctx*/, RootBytes& /*out*/) {}
};

}  // namespace pennon_core

#pragma once
// What the sticky-panel record (`QeStick`) asks of the display list while
// armed: each tick the game's active clip is resolved, a problem report
// during a battle script writes the state line, and an AVM1 action block is
// noted before it runs. The timelines answer
// (`pennon_timeline::install_timelines`); a player without one skips them.
#include "gc/gc.hpp"

namespace pennon_core {

struct UpdateContext;

class StickyPanelGame {
public:
    virtual ~StickyPanelGame() = default;
    virtual void resolve_active_clip(UpdateContext& ctx) = 0;
    virtual void report_sent(UpdateContext& ctx) = 0;
    // Before an AVM1 action block runs for the clip.
    virtual void action_block(UpdateContext& ctx, pennon_gc::GcErased clip) = 0;
};

}  // namespace pennon_core

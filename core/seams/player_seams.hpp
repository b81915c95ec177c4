#pragma once
// The seams a player holds for the parts above the core that answer one
// another through it: the display list's kinds, the timelines' ActionScript 3
// machine and the sticky-panel game. The builder installs them; each player
// has its own.
#include <memory>

#include "core/seams/display_kinds.hpp"
#include "core/seams/sticky_panel_game.hpp"
#include "core/seams/timeline_as3.hpp"

namespace pennon_core {

struct PlayerSeams {
    DisplayKinds kinds;
    // None: the timelines' defaults.
    std::unique_ptr<TimelineAs3> timeline_as3;
    // None: the sticky-panel record skips the game's steps.
    std::unique_ptr<StickyPanelGame> sticky_panel;
};

}  // namespace pennon_core

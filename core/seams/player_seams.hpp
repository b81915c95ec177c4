#pragma once
// The seams a player holds for the parts above the core that answer one
// another through it: the display list's kinds, the timelines' ActionScript 3
// machine, the sticky-panel game, the library's instances of the timelines'
// kinds, static text's fonts, the NetStreams' ticks and the stage renderer's
// snapping rule. The builder installs them (the stage renderer,
// Player::set_stage_renderer); each player has its own.
#include <memory>

#include "core/seams/display_kinds.hpp"
#include "core/seams/net_stream_ticks.hpp"
#include "core/seams/static_text_fonts.hpp"
#include "core/seams/sticky_panel_game.hpp"
#include "core/seams/timeline_as3.hpp"
#include "core/seams/timeline_instances.hpp"

namespace pennon_core {

class StageRenderer;

struct PlayerSeams {
    DisplayKinds kinds;
    // None: the timelines' defaults.
    std::unique_ptr<TimelineAs3> timeline_as3;
    // None: the sticky-panel record skips the game's steps.
    std::unique_ptr<StickyPanelGame> sticky_panel;
    // None: the timelines' kinds come out as copies of their templates' leaves.
    std::unique_ptr<TimelineInstances> timeline_instances;
    // None: every static text font counts as missing.
    std::unique_ptr<StaticTextFonts> static_text_fonts;
    // None until the builder gives it or a stream is made: no stream plays.
    std::unique_ptr<NetStreamTicks> net_stream_ticks;
    // The player's own (Player::set_stage_renderer); none without one.
    StageRenderer* stage_renderer = nullptr;
};

}  // namespace pennon_core

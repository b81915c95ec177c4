#pragma once
// What the timelines give a player through its seams: the display list's
// rules of the kinds they run (clips, both button kinds, text fields, morph
// shapes), the sticky-panel game, the library's instances of those kinds and
// static text's fonts. A host gives them to each player it
// builds.
#include "core/player/player_builder.hpp"
#include "core/seams/display_kinds.hpp"

namespace pennon_timeline {

pennon_core::DisplayKinds make_display_kinds();
// All of them, on the player being built.
pennon_core::PlayerBuilder& install_timelines(pennon_core::PlayerBuilder& builder);
pennon_core::PlayerBuilder&& install_timelines(pennon_core::PlayerBuilder&& builder);

}  // namespace pennon_timeline

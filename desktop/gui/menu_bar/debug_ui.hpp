#pragma once
// The debug windows' state the menus write: the player core's, whose queue
// of requests the debug windows handle in order when they next show. The
// menus only append.
#include "core/debug/debug_ui.hpp"

namespace pennon_gui {

using DebugUi = pennon_core::DebugUi;

}  // namespace pennon_gui

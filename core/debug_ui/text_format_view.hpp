#pragma once
// A text format drawn read-only as a two-column grid, one row per
// attribute; the object windows' style sheets and the debug windows' hover
// texts use it.
#include "core/text/text_format.hpp"

namespace pennon_debug_ui {

// `hide_unset` leaves unset attributes out; otherwise they show a dimmed "None".
void show_text_format(const pennon_text::TextFormat& format, bool hide_unset);

}  // namespace pennon_debug_ui

#pragma once
// The dimmed "(hover)" label whose hover text shows a whole text format,
// every attribute a row and the unset ones "None".
#include "core/text/text_format.hpp"

namespace pennon_debug_ui {

void show_text_format_hover(const pennon_text::TextFormat& format);

}  // namespace pennon_debug_ui

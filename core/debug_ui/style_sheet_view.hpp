#pragma once
// A style sheet drawn read-only: one collapsing section per style, in
// code-unit order of the names, each holding that style's format grid.
#include "core/text/style_sheet.hpp"

namespace pennon_debug_ui {

// Draws nothing at all for a sheet without styles.
void show_style_sheet(const pennon_text::StyleSheet& sheet);

}  // namespace pennon_debug_ui

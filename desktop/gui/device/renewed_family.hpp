#pragma once
// A new device changes the GUI's font definitions, so that the GUI makes its
// font textures again: the empty family "pennon-renewed" comes or goes.
#include "desktop/gui/fonts/gui_font_definitions.hpp"

namespace pennon_gui {

void toggle_renewed_family(GuiFontDefinitions& definitions);

}  // namespace pennon_gui

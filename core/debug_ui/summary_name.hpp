#pragma once
// How the debug windows name a display object: its kind name, and when it
// has an instance name, a blank and the name in double quotation marks.
#include <string>

#include "core/display/display_object.hpp"

namespace pennon_debug_ui {

std::string summary_name(const pennon_display::DisplayObject& object);
// The instance name as UTF-8, empty when it has none.
std::string instance_name_text(const pennon_display::DisplayObject& object);

}  // namespace pennon_debug_ui

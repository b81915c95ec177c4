#pragma once
// The "Style Sheet" panel of an AVM1 style sheet object: its styles.
#include "core/avm1/object.hpp"

namespace pennon_debug_ui {

void show_avm1_style_sheet_panel(pennon_core::avm1::Object style_sheet);

}  // namespace pennon_debug_ui

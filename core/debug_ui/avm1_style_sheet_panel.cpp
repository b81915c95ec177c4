#include "core/debug_ui/avm1_style_sheet_panel.hpp"

#include "core/avm1/globals/text_classes.hpp"
#include "core/debug_ui/style_sheet_view.hpp"

namespace pennon_debug_ui {

void show_avm1_style_sheet_panel(pennon_core::avm1::Object style_sheet) {
    if (const auto sheet = pennon_core::avm1::globals::style_sheet::sheet_of(style_sheet)) show_style_sheet(*sheet);
}

}  // namespace pennon_debug_ui

#include "core/debug_ui/panels.hpp"

#include "core/debug_ui/tab_row.hpp"

namespace pennon_debug_ui {

void show_display_object_window(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                                pennon_core::UpdateContext& ctx, Messages& messages) {
    show_tab_row(window, object);
    switch (window.panel) {
        case pennon_core::Panel::Position: show_position(window, object, ctx, messages); break;
        case pennon_core::Panel::Display: show_display(window, object, ctx, messages); break;
        case pennon_core::Panel::Children: show_children(window, object, ctx, messages); break;
        case pennon_core::Panel::Preview: show_preview(window, object); break;
        // The interactive and kind panels come with their own controls.
        case pennon_core::Panel::Interactive:
        case pennon_core::Panel::KindSpecific: break;
    }
}

}  // namespace pennon_debug_ui

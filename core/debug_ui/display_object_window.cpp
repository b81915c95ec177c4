/*
 * Draws the body of a display object's window: the tab row first, then the one panel that
 * window.panel selects. The panel is read after the tab row is drawn, so a change made there takes
 * effect in the same frame. The kind-specific tab makes a second choice by the object's kind.
 */
#include "core/debug_ui/panels.hpp"

#include "core/debug_ui/tab_row.hpp"
#include "core/display/display_object.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"

namespace pennon_debug_ui {

namespace {
void show_kind_specific(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                        pennon_core::UpdateContext& ctx, Messages& messages) {
    switch (object.kind()) {
        case pennon_display::Kind::Stage: show_stage(window, ctx, messages); break;
        case pennon_display::Kind::Bitmap: show_bitmap(object, ctx.renderer); break;
        case pennon_display::Kind::Avm2Button: show_avm2_button(window, object, ctx, messages); break;
        case pennon_display::Kind::MovieClip: show_movieclip(window, object, ctx); break;
        case pennon_display::Kind::EditText: show_edit_text(window, object, ctx, messages); break;
        // Leaves the tab's body empty for a kind with no panel of its own.
        default: break;
    }
}
}  // namespace

void show_display_object_window(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object,
                                pennon_core::UpdateContext& ctx, Messages& messages) {
    show_tab_row(window, object);
    // There is no default, so a Panel value added without a case here would draw the tab row and
    // nothing below it.
    switch (window.panel) {
        case pennon_core::Panel::Position: show_position(window, object, ctx, messages); break;
        case pennon_core::Panel::Display: show_display(window, object, ctx, messages); break;
        case pennon_core::Panel::Children: show_children(window, object, ctx, messages); break;
        case pennon_core::Panel::Preview: show_preview(window, object, ctx, messages); break;
        case pennon_core::Panel::Interactive: show_interactive(window, object, ctx); break;
        case pennon_core::Panel::KindSpecific: show_kind_specific(window, object, ctx, messages); break;
    }
}

}  // namespace pennon_debug_ui

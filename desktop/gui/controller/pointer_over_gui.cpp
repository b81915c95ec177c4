/*
 * Stateless tests that tell whether a pointer move, a button or a wheel event belongs to the GUI,
 * from plain flags or from an ImGui context, where a null context answers false.
 */
#include "desktop/gui/controller/pointer_over_gui.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace pennon_gui {

PointerAnswer pointer_moved(const PointerMove& move, bool was_over_gui) {
    // With a band of 24 pixels, a y of 23.5 is over the GUI and a y of 24 no longer is.
    if (move.height_offset > move.y || move.gui_uses_pointer || move.layer_under) return {true, move.glue_repaint};
    // Passing this false back as `was_over_gui` ends the redraws: leaving the GUI gets one, the
    // moves after it none.
    return {false, move.glue_repaint && was_over_gui};
}

bool gui_layer_at(ImGuiContext* context, float x, float y) {
    if (context == nullptr) return false;
    const ImVec2 point(x, y);
    for (ImGuiWindow* window : context->Windows) {
        // Between frames, Active tells what the last frame showed.
        if (!window->Active || window->Hidden) continue;
        if (window->Flags & ImGuiWindowFlags_NoMouseInputs) continue;
        if (window->OuterRectClipped.Contains(point)) return true;
    }
    return false;
}

bool gui_popup_open(ImGuiContext* context) { return context != nullptr && !context->OpenPopupStack.empty(); }

bool gui_takes_button(bool toolkit_wants, bool pointer_over_gui, bool popup_open, bool over_band) {
    return over_band || (toolkit_wants && (pointer_over_gui || popup_open));
}

bool gui_uses_pointer(ImGuiContext* context) {
    // An active item counts only with a mouse button recorded for it; -1 stands for none.
    return context != nullptr && context->ActiveId != 0 && context->ActiveIdMouseButton >= 0;
}

}  // namespace pennon_gui

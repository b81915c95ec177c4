/*
 * Draws the label first because ImGui's hover test asks about the last item submitted, then fills
 * a tooltip while that test succeeds.
 */
#include "core/debug_ui/text_format_hover.hpp"

#include <imgui.h>

#include "core/debug_ui/gui_text.hpp"
#include "core/debug_ui/text_format_view.hpp"

namespace pennon_debug_ui {

void show_text_format_hover(const pennon_text::TextFormat& format) {
    dimmed_label("(hover)");
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    show_text_format(format, false);
    ImGui::EndTooltip();
}

}  // namespace pennon_debug_ui

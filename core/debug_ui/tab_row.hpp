#pragma once
// The display object window's row of tabs: which panels an object has, in
// order, with their labels.
#include <string>
#include <vector>

#include "core/debug/display_object_window_state.hpp"
#include "core/display/display_object.hpp"

namespace pennon_debug_ui {

struct Tab {
    std::string label;
    pennon_core::Panel panel;
    friend bool operator==(const Tab&, const Tab&) = default;
};

// By kind and, for containers, the number of children in the render list.
std::vector<Tab> tabs_for_kind(pennon_display::Kind kind, std::size_t children);
std::vector<Tab> tabs_for(const pennon_display::DisplayObject& object);
// The row of selectable labels, then a separator; a click selects the panel.
void show_tab_row(pennon_core::DisplayObjectWindow& window, const pennon_display::DisplayObject& object);

}  // namespace pennon_debug_ui

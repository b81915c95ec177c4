#pragma once
// The Interactive tab's rules: a tab index typed as an unsigned number, and
// whether the focus highlight would be drawn for an object.
#include <cstdint>

#include "core/display/interactive.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The low 32 bits as the signed index; -1 removes it, as scripts' tabIndex does.
void store_tab_index(const pennon_display::InteractiveObject& object, std::uint64_t value);
bool highlightable(pennon_core::UpdateContext& ctx, const pennon_display::InteractiveObject& object);

}  // namespace pennon_debug_ui

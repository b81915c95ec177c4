#pragma once
// The Position tab's "Character" text: the character id, and the name the
// object's movie exports it under when it does.
#include <string>

#include "core/display/display_object.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_debug_ui {

// The id the object reports: 65535 for the stage and loader displays, 0 for text lines.
std::uint16_t reported_character_id(const pennon_display::DisplayObject& object);
std::string character_text(pennon_core::UpdateContext& ctx, const pennon_display::DisplayObject& object);

}  // namespace pennon_debug_ui

#pragma once
// What an AVM1 object window keeps between GUI frames: the filter, the one
// value being edited with its text, the panel, and the display object whose
// button the pointer rests on (set again by the body every frame).
#include <cstdint>
#include <optional>
#include <string>

#include "core/debug/debug_handle.hpp"
#include "wstr/common.hpp"

namespace pennon_core {

enum class Avm1Panel : std::uint8_t { Object, StyleSheet };

struct Avm1ObjectWindow {
    std::string search;
    std::string edit_buffer;
    std::optional<DisplayObjectHandle> hovered_display_object;
    // An owned copy of the key whose value cell is in edit mode.
    std::optional<pennon_wstr::WString> edited_key;
    // Asks for keyboard focus on the edit field once, in the next frame.
    bool focus_edit_field = false;
    Avm1Panel open_panel = Avm1Panel::Object;
};

}  // namespace pennon_core

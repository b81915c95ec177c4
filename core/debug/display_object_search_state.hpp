#pragma once
// The "Display Object Picker" window's state: the picking flag, the objects
// found under the pointer as a tree, their outline colours and the options.
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/debug/debug_handle.hpp"
#include "core/debug/highlight_palette.hpp"
#include "swf/value_types.hpp"

namespace pennon_core {

struct DisplayObjectTree {
    DisplayObjectHandle object;
    RgbColor color;
    std::vector<DisplayObjectTree> children;
};

struct DisplayObjectSearchWindow {
    bool picking = false;
    std::vector<DisplayObjectTree> results;
    std::unordered_map<DisplayObjectHandle, swf::Color, DisplayObjectHandle::Hash> result_colors;
    // Emptied by the manager before each frame's picking step.
    std::optional<DisplayObjectHandle> hovered_object;
    bool include_hidden = false;
    bool only_mouse_enabled = false;
};

}  // namespace pennon_core

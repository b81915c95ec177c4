/*
 * Recognises key presses in a frame's events and removes those used as shortcuts. take_key_presses
 * leaves the other events in their order, releases included.
 */
#include "desktop/gui/imgui/gui_input.hpp"

#include <algorithm>

namespace pennon_gui {

namespace {
constexpr std::uint16_t kGuiInputModifierMask = KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI;

// Left and right keys of a modifier count as the modifier.
std::uint16_t gui_input_modifier_kinds(std::uint16_t mod) {
    // KMOD_CTRL holds the bits of both Ctrl keys, so left Ctrl alone comes out as the full pair,
    // equal to what right Ctrl gives.
    std::uint16_t out = 0;
    if (mod & KMOD_CTRL) out |= KMOD_CTRL;
    if (mod & KMOD_SHIFT) out |= KMOD_SHIFT;
    if (mod & KMOD_ALT) out |= KMOD_ALT;
    if (mod & KMOD_GUI) out |= KMOD_GUI;
    return out;
}
}  // namespace

bool is_key_press(const SDL_Event& event, SDL_Keycode key, std::uint16_t modifiers) {
    if (event.type != SDL_KEYDOWN || event.key.keysym.sym != key) return false;
    // The mask drops Num Lock and Caps Lock: Ctrl with Num Lock on matches Ctrl, but Ctrl with
    // Shift doesn't.
    return gui_input_modifier_kinds(event.key.keysym.mod & kGuiInputModifierMask) ==
           gui_input_modifier_kinds(modifiers);
}

std::uint32_t take_key_presses(GuiInput& input, SDL_Keycode key, std::uint16_t modifiers) {
    const auto before = input.events.size();
    std::erase_if(input.events, [&](const SDL_Event& e) { return is_key_press(e, key, modifiers); });
    return static_cast<std::uint32_t>(before - input.events.size());
}

}  // namespace pennon_gui

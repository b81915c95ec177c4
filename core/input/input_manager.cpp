/*
 * Turns the host's player events into input events while tracking which keys and buttons are down,
 * which are toggled and how many clicks follow one another. process is the way in: it picks a
 * handler by event type, and an empty result means there is nothing to pass on. Keyboard keys are
 * tracked twice, by position in held_ and by key code in keys_down_, while mouse and gamepad
 * buttons enter only keys_down_. release_held_keys makes key-ups from held_ by the same path a
 * real key-up takes.
 */
#include "core/input/input_manager.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "base/log.hpp"
#include "base/text.hpp"

namespace pennon_core {
namespace {

// Joins several lambdas into one callable for std::visit. An event type that no lambda accepts
// fails to compile, and all the lambdas must return the same type.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};

// Mouse buttons share the number space of the key codes, so keys_down_ and keys_toggled_ can hold
// both. 0 means no code and is kept out of both sets.
KeyCode mouse_key_code(MouseButton button) noexcept {
    switch (button) {
        case MouseButton::Left: return 1;
        case MouseButton::Right: return 2;
        case MouseButton::Middle: return 4;
        case MouseButton::Other: break;
    }
    return 0;
}

// The lock key is reported at one place wherever the host says it is.
KeyDescriptor normalised(KeyDescriptor key) {
    // Presses and releases both pass through here, so a press reported at one location and a
    // release at another still meet in the same held_ entry.
    if (key.physical_key == PhysicalKey::NumLock || key.logical_key == LogicalKey{NamedKey::NumLock})
        key.key_location = KeyLocation::Standard;
    return key;
}

}  // namespace

std::optional<GamepadButton> parse_gamepad_button(std::string_view name) noexcept {
    static constexpr std::pair<std::string_view, GamepadButton> kNames[] = {
        {"north", GamepadButton::North},
        {"east", GamepadButton::East},
        {"south", GamepadButton::South},
        {"west", GamepadButton::West},
        {"d-pad-up", GamepadButton::DPadUp},
        {"d-pad-down", GamepadButton::DPadDown},
        {"d-pad-left", GamepadButton::DPadLeft},
        {"d-pad-right", GamepadButton::DPadRight},
        {"left-trigger", GamepadButton::LeftTrigger},
        {"left-trigger2", GamepadButton::LeftTrigger2},
        {"right-trigger", GamepadButton::RightTrigger},
        {"right-trigger2", GamepadButton::RightTrigger2},
        {"select", GamepadButton::Select},
        {"start", GamepadButton::Start},
    };
    // The whole name must match, apart from ASCII case: "D-Pad-Up" is found, "dpad-up" is not.
    for (auto [n, b] : kNames) {
        if (pennon::equals_ignoring_ascii_case(n, name)) return b;
    }
    return std::nullopt;
}

std::optional<KeyCode> InputManager::map_to_key_code(const KeyDescriptor& key) const noexcept {
    // The key's location counts only in the logical mapping.
    return physical_keys_ ? key_code_from_physical(key.physical_key)
                          : key_code_from_logical(key.logical_key, key.key_location);
}

void InputManager::toggle_key(KeyCode code) {
    if (code == 0 || keys_down_.contains(code)) return;  // a repeat keeps its state
    // erase returns 0 when the code was absent, and only then is it inserted. Press, release,
    // press of code 65 gives on, on, off.
    if (!keys_toggled_.erase(code)) keys_toggled_.insert(code);
}

std::optional<InputEvent> InputManager::key_down(KeyCode code, std::optional<char32_t> c, KeyLocation where) {
    // Must run before the code enters keys_down_; otherwise the first press would look like a
    // repeat and never flip the toggle.
    toggle_key(code);
    last_key_ = code;
    last_char_ = c;
    // Code 0 still becomes the last key and still yields an event, but is not tracked as down.
    if (code != 0) keys_down_.insert(code);
    return input_event::KeyDown{code, c, where};
}

std::optional<InputEvent> InputManager::key_up(KeyCode code, std::optional<char32_t> c, KeyLocation where) {
    last_key_ = code;
    last_char_ = c;
    keys_down_.erase(code);
    return input_event::KeyUp{code, c, where};
}

std::optional<InputEvent> InputManager::key_up_of(const KeyDescriptor& raw) {
    KeyDescriptor key = normalised(raw);
    // A release without a recorded press yields nothing. After release_held_keys, the host's own
    // late key-up therefore makes no second event. The entry goes even when the key has no code.
    if (!held_.erase({key.physical_key, key.key_location})) return std::nullopt;
    auto code = map_to_key_code(key);
    if (!code) return std::nullopt;
    return key_up(*code, key_character(key.logical_key), key.key_location);
}

std::uint8_t InputManager::mouse_down_buttons() const noexcept {
    std::uint8_t mask = 0;
    // Key codes 1, 2 and 4 become bits 2, 4 and 8, and the lowest bit stays clear. Left and middle
    // together give 2 | 8 = 10.
    if (keys_down_.contains(1)) mask |= 2;
    if (keys_down_.contains(2)) mask |= 4;
    if (keys_down_.contains(4)) mask |= 8;
    return mask;
}

std::optional<InputEvent> InputManager::process(const PlayerEvent& event, pennon_platform::Duration replay_age) {
    namespace pe = player_event;
    return std::visit(
        Overload{
            [&](const pe::KeyDown& e) -> std::optional<InputEvent> {
                KeyDescriptor key = normalised(e.key);
                // Recorded before the mapping, so a key without a code is held too. A repeat
                // overwrites its entry with the newest descriptor.
                held_.insert_or_assign({key.physical_key, key.key_location}, key);
                auto code = map_to_key_code(key);
                if (!code) return std::nullopt;
                return key_down(*code, key_character(key.logical_key), key.key_location);
            },
            [&](const pe::KeyUp& e) { return key_up_of(e.key); },
            [&](const pe::GamepadButtonDown& e) -> std::optional<InputEvent> {
                // A mapped button acts as a key without a character. It does not enter held_, so
                // release_held_keys makes no key-up for it.
                auto it = gamepad_map_.find(e.button);
                if (it == gamepad_map_.end()) return std::nullopt;
                return key_down(it->second, std::nullopt, KeyLocation::Standard);
            },
            [&](const pe::GamepadButtonUp& e) -> std::optional<InputEvent> {
                auto it = gamepad_map_.find(e.button);
                if (it == gamepad_map_.end()) return std::nullopt;
                return key_up(it->second, std::nullopt, KeyLocation::Standard);
            },
            [&](const pe::MouseDown& e) -> std::optional<InputEvent> {
                KeyCode code = mouse_key_code(e.button);
                // A button without a code changes neither set, yet still counts as a click and
                // yields a MouseDown.
                if (code == 0) {
                    last_key_ = 0;
                } else {
                    toggle_key(code);
                    last_key_ = code;
                    keys_down_.insert(code);
                }
                // A press that waited counts from when it was made; a clock
                // that went back a little still continues the count.
                auto now = pennon_platform::now() - replay_age;
                std::uint32_t index = 0;
                // An index given by the host wins over the count made here.
                if (e.index) {
                    index = *e.index;
                } else if (last_click_ && (now > last_click_->time ? now - last_click_->time
                                                                   : last_click_->time - now) < kMultiClickTime) {
                    double dx = e.x - last_click_->x, dy = e.y - last_click_->y;
                    // Measured from the previous press, not the first of the series. From (100,
                    // 100) to (101, 102) the compared value is 1 + 4 = 5. A press too late or too
                    // far off starts again at 0.
                    if (dx * dx + dy * dy < kMultiClickDistanceSquared) index = last_click_->index + 1;
                }
                // Stored for every press, including one with a host index, so the next press
                // counts on from it.
                last_click_ = Click{e.x, e.y, index, now};
                return input_event::MouseDown{e.x, e.y, e.button, index};
            },
            [&](const pe::MouseUp& e) -> std::optional<InputEvent> {
                KeyCode code = mouse_key_code(e.button);
                // For a button without a code this erases nothing, because 0 is never inserted,
                // and the last key becomes 0.
                keys_down_.erase(code);
                last_key_ = code;
                return input_event::MouseUp{e.x, e.y, e.button};
            },
            [](const pe::MouseMove& e) -> std::optional<InputEvent> {
                return input_event::MouseMove{e.x, e.y};
            },
            [](const pe::MouseLeave&) -> std::optional<InputEvent> { return input_event::MouseLeave{}; },
            [](const pe::MouseWheel& e) -> std::optional<InputEvent> { return input_event::MouseWheel{e.delta}; },
            [](const pe::TextInput& e) -> std::optional<InputEvent> { return input_event::TextInput{e.codepoint}; },
            [](const pe::TextControl& e) -> std::optional<InputEvent> { return input_event::TextControl{e.code}; },
            [](const pe::Ime& e) -> std::optional<InputEvent> { return input_event::Ime{e.event}; },
            // The player's own: touch, game input and window focus.
            [](const pe::Touch&) -> std::optional<InputEvent> { return std::nullopt; },
            [](const pe::GameInputDeviceAdded&) -> std::optional<InputEvent> { return std::nullopt; },
            [](const pe::GameInputDeviceRemoved&) -> std::optional<InputEvent> { return std::nullopt; },
            [](const pe::GameInputControl&) -> std::optional<InputEvent> { return std::nullopt; },
            [](const pe::FocusGained&) -> std::optional<InputEvent> { return std::nullopt; },
            [](const pe::FocusLost&) -> std::optional<InputEvent> { return std::nullopt; },
        },
        event);
}

std::vector<KeyDescriptor> InputManager::held_key_descriptors() const {
    std::vector<KeyDescriptor> held;
    held.reserve(held_.size());
    // Holds the normalised descriptors of keyboard keys only, as copies that later key events do
    // not change.
    for (const auto& [where, key] : held_) held.push_back(key);
    return held;
}

std::vector<InputEvent> InputManager::release_held_keys() {
    // A copy: each key-up takes its entry out of the held set.
    std::vector<KeyDescriptor> held;
    held.reserve(held_.size());
    for (const auto& [where, key] : held_) held.push_back(key);
    if (!held.empty()) PENNON_INFO("pennon_core::input", "focus lost: releasing {} held keys", held.size());
    std::vector<InputEvent> out;
    // A key without a code leaves held_ but adds no event, so the result can be shorter than the
    // list: three held keys, one of them unmapped, give two key-ups and an empty held_.
    for (const auto& key : held)
        if (auto e = key_up_of(key)) out.push_back(std::move(*e));
    return out;
}

}  // namespace pennon_core

#pragma once
// The player's keyboard and mouse-button state: keys down and toggled, the
// last key, held keys for a release on focus loss, and click counting.
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include "core/input/player_event.hpp"
#include "platform/clock.hpp"

namespace pennon_core {

namespace input_event {
struct KeyDown {
    KeyCode key_code;
    std::optional<char32_t> character;
    KeyLocation location;
};
struct KeyUp {
    KeyCode key_code;
    std::optional<char32_t> character;
    KeyLocation location;
};
struct MouseDown {
    double x, y;
    MouseButton button;
    std::uint32_t index;
};
struct MouseUp {
    double x, y;
    MouseButton button;
};
struct MouseMove {
    double x, y;
};
struct MouseLeave {};
struct MouseWheel {
    MouseWheelDelta delta;
};
struct TextInput {
    char32_t codepoint;
};
struct TextControl {
    TextControlCode code;
};
struct Ime {
    ImeEvent event;
};
}  // namespace input_event

using InputEvent = std::variant<input_event::KeyDown, input_event::KeyUp, input_event::MouseDown, input_event::MouseUp,
                                input_event::MouseMove, input_event::MouseLeave, input_event::MouseWheel,
                                input_event::TextInput, input_event::TextControl, input_event::Ime>;

// A press counts as the next click of a multi-click within this time and distance.
inline constexpr auto kMultiClickTime = std::chrono::milliseconds(500);
inline constexpr double kMultiClickDistanceSquared = 4.0;

class InputManager {
public:
    explicit InputManager(std::map<GamepadButton, KeyCode> gamepad_map = {}, bool physical_keys = false)
        : gamepad_map_(std::move(gamepad_map)), physical_keys_(physical_keys) {}

    // Updates the state for one host event; the input it makes, or nothing.
    // Touch, focus and game-input events are the player's own and give nothing here.
    // `replay_age`: how long a replayed press waited; its click is dated back by it.
    std::optional<InputEvent> process(const PlayerEvent& event,
                                      pennon_platform::Duration replay_age = pennon_platform::Duration::zero());
    // On focus loss: a key-up for every key still physically down.
    std::vector<InputEvent> release_held_keys();

    std::optional<KeyCode> map_to_key_code(const KeyDescriptor& key) const noexcept;
    void toggle_key(KeyCode code);

    bool is_key_down(KeyCode code) const { return keys_down_.contains(code); }
    // The mouse buttons down as a mask: left 2, right 4, middle 8.
    std::uint8_t mouse_down_buttons() const noexcept;
    // The click index of the last press, 0 without one.
    std::uint32_t click_index() const noexcept { return last_click_ ? last_click_->index : 0; }
    bool is_key_toggled(KeyCode code) const { return keys_toggled_.contains(code); }
    KeyCode last_key() const noexcept { return last_key_; }
    std::optional<char32_t> last_char() const noexcept { return last_char_; }
    std::size_t held_keys() const noexcept { return held_.size(); }
    // The keys physically down, as the host described them.
    std::vector<KeyDescriptor> held_key_descriptors() const;

private:
    struct Click {
        double x, y;
        std::uint32_t index;
        pennon_platform::Instant time;
    };
    std::optional<InputEvent> key_down(KeyCode code, std::optional<char32_t> c, KeyLocation where);
    std::optional<InputEvent> key_up(KeyCode code, std::optional<char32_t> c, KeyLocation where);
    std::optional<InputEvent> key_up_of(const KeyDescriptor& key);

    std::map<std::pair<PhysicalKey, KeyLocation>, KeyDescriptor> held_;
    std::set<KeyCode> keys_down_;
    std::set<KeyCode> keys_toggled_;
    KeyCode last_key_ = 0;
    std::optional<char32_t> last_char_;
    std::map<GamepadButton, KeyCode> gamepad_map_;
    std::optional<Click> last_click_;
    bool physical_keys_;
};

}  // namespace pennon_core

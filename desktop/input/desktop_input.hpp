#pragma once
// The window's input for its player: SDL events in, PlayerEvents out. The
// event loop hands every SDL event of the main window to `on_event`, keeps
// the newest pointer move that `pointer_moved` gives and sends it itself, and
// calls `at_tick` once a turn for the game controllers.
#include <cstdint>
#include <optional>
#include <vector>

#include <SDL2/SDL_events.h>

#include "core/input/player_event.hpp"
#include "desktop/input/context_menu.hpp"
#include "desktop/input/gamepads.hpp"
#include "desktop/input/held_keys.hpp"
#include "desktop/input/ime.hpp"
#include "desktop/input/pointer.hpp"
#include "platform/clock.hpp"

struct SDL_Window;

namespace pennon_core {
class Player;
}

namespace pennon_desktop::input {

struct InputOptions {
    ImePlatform platform = ImePlatform::LinuxX11;
    // The `[ime] enabled` preference.
    std::optional<bool> ime_preference;
    PadFilter pad_filter;
};

class DesktopInput {
public:
    explicit DesktopInput(InputOptions options = {});

    // The movie's place in the window; positions are converted with it.
    void set_layout(const InputLayout& layout) { layout_ = layout; }
    const InputLayout& layout() const noexcept { return layout_; }

    // One SDL event of the main window: keys, text and composition, mouse
    // buttons and wheel, touches, controllers, and the focus and pointer
    // enter/leave window events. True when it was input (the player may want
    // a redraw); false for what the loop handles (pointer moves included).
    // Call it after sending a pending pointer move, so input keeps its order.
    bool on_event(const SDL_Event& event, pennon_core::Player& player);

    // Whether the event is the release of a key or button whose press reached
    // the movie: the loop hands it over even where the GUI takes it (a drag
    // let go over the menu bar), or the movie's key or button stays down.
    bool owes_release(const SDL_Event& event) const;

    // A pointer move in movie coordinates to keep as the pending move, or
    // none (not a move, a touch's copy, or the same position again).
    std::optional<pennon_core::player_event::MouseMove> pointer_moved(const SDL_Event& event);

    // Once a turn, before the players tick: controller events and devices.
    // `player` is absent while there is none.
    void at_tick(pennon_core::Player* player, pennon_platform::Instant now);

    // The player's notes on its text field's input method.
    void on_notification(const pennon_core::PlayerNotification& note, SDL_Window* window);
    // At exit: the composition count said, composition disallowed.
    void at_exit();

    const HeldKeys& held_keys() const noexcept { return held_; }
    Gamepads& gamepads() noexcept { return pads_; }
    DesktopIme& ime() noexcept { return ime_; }
    ContextMenus& context_menus() noexcept { return menus_; }
    // Fingers on the movie, in the order they went down.
    const std::vector<std::int64_t>& fingers() const noexcept { return fingers_; }

private:
    bool key(const SDL_KeyboardEvent& e, pennon_core::Player& player);
    bool text(const SDL_TextInputEvent& e, pennon_core::Player& player);
    bool editing(const char* text, std::int32_t start, std::int32_t length, pennon_core::Player& player);
    bool button(const SDL_MouseButtonEvent& e, pennon_core::Player& player);
    bool wheel(const SDL_MouseWheelEvent& e, pennon_core::Player& player);
    bool finger(const SDL_TouchFingerEvent& e, pennon_core::Player& player);
    bool window(const SDL_WindowEvent& e, pennon_core::Player& player);

    InputOptions options_;
    InputLayout layout_;
    HeldKeys held_;
    DesktopIme ime_;
    Gamepads pads_;
    ContextMenus menus_;
    WheelRemainder wheel_;
    std::vector<std::int64_t> fingers_;
    std::optional<std::pair<double, double>> last_pointer_;
    // The text SDL queued behind a press that gave an editing command is not typed.
    bool text_follows_command_ = false;
    // The right button's release after a menu opened: its close event goes instead.
    bool right_release_taken_ = false;
    // Right behind a focus-in: a press SDL made for a key it found held is
    // left out when the user's own press of it is queued behind.
    bool focus_presses_ = false;
    // SDL's buttons (bit b - 1) whose press the movie had and whose release it has not.
    std::uint32_t pressed_buttons_ = 0;
};

}  // namespace pennon_desktop::input

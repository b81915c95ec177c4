#pragma once
// A real player whose display list is a recorder: every input event that
// reaches the movie is written down as a short line.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "desktop/input/desktop_input.hpp"

namespace pennon_desktop::input::testing {

class Recorder final : public pennon_core::InputService {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    bool handled = true;
    bool dispatch_input(pennon_core::UpdateContext&, const pennon_core::InputEvent& e) override;

private:
    std::vector<std::string>& log_;
};

struct Rig {
    explicit Rig(std::map<pennon_core::GamepadButton, pennon_core::KeyCode> pads = {}, InputOptions options = {});
    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_core::Player& p;
    std::vector<std::string> log;
    Recorder* recorder;
    DesktopInput input;

    std::vector<std::string> take() { return std::exchange(log, {}); }
    bool send(const SDL_Event& e) { return input.on_event(e, p); }
    // Pushes the events onto SDL's queue and hands them over as a loop polls them.
    void pump(std::initializer_list<SDL_Event> events);
};

SDL_Event key_event(bool down, SDL_Scancode code, SDL_Keycode sym, std::uint16_t mod = 0, bool repeat = false);
SDL_Event text_event(const char* text);
SDL_Event window_event(std::uint8_t kind);
SDL_Event mouse_button(bool down, std::uint8_t button, int x, int y);

}  // namespace pennon_desktop::input::testing

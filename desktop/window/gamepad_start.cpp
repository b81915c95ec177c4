/*
 * Makes one attempt to start SDL's game controllers once `due` allows it, and keeps the outcome
 * for the destructor.
 */
#include "desktop/window/gamepad_start.hpp"

#include <SDL.h>

#include "base/log.hpp"

namespace pennon_window {

GamepadStart::~GamepadStart() {
    // SDL counts a subsystem's starts, so only a start that succeeded is paired with a quit.
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GamepadStart::start_if_due(bool first_presented, pennon_platform::Instant now,
                                std::optional<pennon_platform::Instant> next_wake) {
    if (tried_ || !due(first_presented, opened_, now, next_wake)) return;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        started_ = true;
        return;
    }
    PENNON_WARN("pennon_desktop::app", "Game controllers can't be used: {}", SDL_GetError());
}

}  // namespace pennon_window

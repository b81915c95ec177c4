#pragma once
// SDL's video for a whole test run, on the X server of the run. Xvfb now and
// then refuses a connection when they come fast (connect answers EAGAIN), and
// SDL would then quietly fall back to its offscreen driver: the tests take the
// X11 driver only, connect once for the run, and try again after a refusal.
// The process's X error handler is the player's.
#include <SDL.h>

#include "desktop/gui/graphics/x_error_log.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace pennon_gui::testing {

inline bool sdl_video_for_run() {
    static const bool ok = [] {
        ::setenv("SDL_VIDEODRIVER", "x11", 0);
        // As the player does: an X error a driver's request meets is logged, not fatal.
        install_x_error_log();
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }();
    return ok;
}

}  // namespace pennon_gui::testing

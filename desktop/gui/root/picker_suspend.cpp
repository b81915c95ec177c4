/*
 * Pauses a playing movie and its audio when the object picker opens and resumes both when it
 * closes; the optional is empty while no picker is open, and otherwise tells whether the movie was
 * already paused.
 */
#include "desktop/gui/root/picker_suspend.hpp"

#include "core/audio/backend.hpp"
#include "core/debug/debug_ui.hpp"
#include "core/frame/frame_loop.hpp"
#include "core/player/player.hpp"

namespace pennon_gui {

using pennon_core::RunState;

void PickerSuspend::after_debug_ui(pennon_core::Player& player) {
    const bool open = player.debug_ui().picker_open();
    RunState& state = player.frame_loop().run_state;
    if (open && !was_suspended_) {
        was_suspended_ = state == RunState::Paused;
        if (!*was_suspended_) {
            player.release_waiting_input(true);
            player.audio().pause();
            state = RunState::Paused;
        }
    } else if (!open && was_suspended_) {
        // The state is tested again because the movie may have been resumed by other means while
        // the picker was open, and then there is nothing to restart.
        if (!*was_suspended_ && state == RunState::Paused) {
            player.audio().play();
            state = RunState::Playing;
        }
        was_suspended_.reset();
    }
}

}  // namespace pennon_gui

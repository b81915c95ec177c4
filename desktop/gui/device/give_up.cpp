/*
 * Words the message for a GPU that can't be used any more, logs the reason and shows the message
 * as the last act of the run.
 */
#include "desktop/gui/device/give_up.hpp"

#include "base/log.hpp"
#include "desktop/crash.hpp"

#include <fmt/format.h>

namespace pennon_gui {

std::string give_up_message(std::string_view reason) {
    // The reason must read on after "and", as "kept stopping" does.
    return fmt::format(
        "The graphics card (GPU) stopped working and {}, so the game can't go on.\n\nClosing other programs, or "
        "updating the graphics driver, may help.",
        reason);
}

void give_up_on_the_gpu(std::string_view reason) {
    PENNON_ERROR("pennon_gui::device", "The GPU {}: giving up (PENNON_GPU_REPLACE_LIMIT=0 keeps trying)", reason);
    pennon_desktop::show_error(give_up_message(reason));
}

}  // namespace pennon_gui

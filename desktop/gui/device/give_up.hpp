#pragma once
// The end of the run when the GPU can't be used any more.
#include <string>
#include <string_view>

namespace pennon_gui {

// The message the user sees for a reason ("kept stopping", "couldn't be started again").
std::string give_up_message(std::string_view reason);

// Logs the error and ends the process through `show_error` (which ends the
// running backend trials first).
[[noreturn]] void give_up_on_the_gpu(std::string_view reason);

}  // namespace pennon_gui

#pragma once
// The display list's side of the player's input: keys, mouse and wheel
// delivered to the stage's objects and AVM1 buttons, the pointer state,
// drags, and the keyboard navigation after each event.
#include <memory>

#include "core/input/input_service.hpp"

namespace pennon_display_input {

std::unique_ptr<pennon_core::InputService> make_display_input_service();

}  // namespace pennon_display_input

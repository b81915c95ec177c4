#pragma once
// The report line about stuck input: held keys with their ages and what the
// controllers' latest sample holds off-centre.
#include "platform/clock.hpp"

#include <string>

namespace pennon_desktop::input {

class HeldKeys;
class Gamepads;

// Without `pads`, the controllers were not read.
std::string input_line(const HeldKeys& keys, const Gamepads* pads, pennon_platform::Instant now);

}  // namespace pennon_desktop::input

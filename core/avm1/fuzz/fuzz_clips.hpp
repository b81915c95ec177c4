#pragma once
// The fuzz target's whole-player mode: a small movie with a placed clip "c"
// and a sprite exported as "sq", whose first frame runs the given action
// block; six frames are run and drawn.
#include <cstdint>
#include <vector>

namespace avm1_fuzz {

void run_in_player(std::uint8_t version, const std::vector<std::uint8_t>& actions);

}  // namespace avm1_fuzz

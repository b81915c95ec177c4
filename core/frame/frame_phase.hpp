#pragma once
// The stage's frame phase: where an ActionScript 3 frame is (Idle outside frames).
#include <cstdint>

namespace pennon_core {

enum class FramePhase : std::uint8_t { Enter, Construct, FrameScripts, Exit, Idle };

}  // namespace pennon_core

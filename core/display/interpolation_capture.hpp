#pragma once
// Smooth Motion's capture: where every object on the display list stands at
// the start of a frame, for the pictures drawn until the next one.
#include <cstdint>

namespace pennon_display {

class DisplayObject;

// Records the source of every object below `root` (an explicit walk); `n` is
// the stage's picture serial the frame just run placed objects under.
void capture_interpolation_sources(const DisplayObject& root, std::uint32_t n);

// The wrapped difference x - y of two angles, in [-pi, pi).
float wrapped_angle(float x, float y);

}  // namespace pennon_display

#pragma once
// The scheduling class of frame threads (the raster thread and the band threads).
#include <atomic>
#include <cstdint>

namespace pennon_render_software::qos {

// Bit 1: the success line was logged; bit 2: the failure line was.
inline constinit std::atomic<std::uint8_t> LOGGED{0};

// Asks for the user-interactive class for the calling thread. Linux has no such
// class, so this reports once that it was not applied; the thread runs on at its
// default priority.
void raise_frame_thread();

}  // namespace pennon_render_software::qos

#pragma once
// The hybrid renderer built for a window: its CPU side shows each picture in
// the window's target, its GPU side is made on the window's device set when
// the router wants it, and the per-device notes of the cache folder are read
// as the device set is given (the hang record, the self-check's step, the
// advanced-blend verdict).
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/error.hpp"
#include "desktop/player/renderer.hpp"

namespace pennon_render_gpu {
class Descriptors;
}
namespace pennon_render_software::hybrid {
class WindowTarget;
}

namespace pennon_player {

// `view_width` x `view_height` is the size of the window's view; a view past
// the device's largest texture is refused with the message. The target
// outlives the renderer.
std::expected<MadeRenderer, pennon::Error> make_window_hybrid(const RendererSetup& setup,
                                                              std::shared_ptr<pennon_render_gpu::Descriptors> device,
                                                              pennon_render_software::hybrid::WindowTarget* target,
                                                              std::uint32_t view_width, std::uint32_t view_height);

// The RAM figure (capped by PENNON_TEST_RAM_MB) for the CPU side's caches:
// the shape strips kept across frames (which say their budget), the raster
// scratch and the shape cache. Nothing without the system's figure.
void tell_cpu_side_memory(std::optional<std::uint64_t> system);

}  // namespace pennon_player

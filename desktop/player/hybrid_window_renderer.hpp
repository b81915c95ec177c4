#pragma once
// The hybrid renderer as the window sees it.
#include <memory>

#include "desktop/player/window_renderer.hpp"

namespace pennon_render_software::hybrid {
class HybridRenderBackend;
}

namespace pennon_player {

// Answers for `hybrid`, which outlives it.
std::unique_ptr<WindowRenderer> window_renderer_of(pennon_render_software::hybrid::HybridRenderBackend& hybrid);

}  // namespace pennon_player

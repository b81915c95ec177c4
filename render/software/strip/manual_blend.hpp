#pragma once
// Blends the strip rasterizer's layers can't give as Flash does: Alpha and
// Erase act on what is drawn beneath the group, and Screen and Add can be asked
// to follow Flash's arithmetic exactly. The handler composites these on the CPU.
#include <cstdint>
#include <span>

#include "render/command_list.hpp"

namespace pennon_render_software::raster {
// True when "PENNON_EXACT_BLEND" is in the environment, whatever its value; read once.
bool is_manual_blend();
}  // namespace pennon_render_software::raster

namespace pennon_render_software::strata {

// Whether the command is, or holds within Normal or shader groups, a builtin Alpha or Erase blend.
bool has_alpha_or_erase(const pennon_render::Command& command);

// Combines a premultiplied RGBA8 source into the backdrop in place (Screen,
// Add, Alpha or Erase; any other mode leaves the backdrop as it is). Both
// spans hold the same number of pixels.
void combine(std::span<std::uint8_t> backdrop, std::span<const std::uint8_t> source, pennon_render::BlendMode mode);

}  // namespace pennon_render_software::strata

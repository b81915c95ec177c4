#pragma once
// Fitting a bitmap into the device's largest texture side: the size rule and a
// separable Catmull-Rom resample (horizontal pass, then vertical).
#include "render/bitmap.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

// The size a width x height bitmap is scaled to so that neither side exceeds
// `side` (width fitted first, keeping the aspect ratio, then the height).
std::pair<std::uint32_t, std::uint32_t> clamped_size(std::uint32_t side, std::uint32_t width, std::uint32_t height);

// Resamples tightly packed RGBA8 pixels with the Catmull-Rom cubic (B = 0, C = 0.5),
// its support widened by the reduction factor.
std::vector<std::uint8_t> catmull_rom_resize(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height);

// Scales an RGBA bitmap down in place when a side exceeds `side`; whether it did.
bool clamp_bitmap(std::uint32_t side, pennon_render::Bitmap& bitmap);

}  // namespace pennon_render_gpu

#pragma once
// Glow and drop shadow: the source alpha blurred into a mask, shifted, scaled by
// the strength and composited with the source.
#include <array>
#include <cstdint>
#include <optional>

#include "render/software/filters/support.hpp"

namespace pennon_render_software::filters {

// One layout for GlowFilter and DropShadowFilter.
struct GlowParams {
    std::array<std::uint8_t, 4> color{};  // R, G, B, A, not premultiplied
    std::int32_t blur_x = 0;              // 16.16
    std::int32_t blur_y = 0;              // 16.16
    std::int16_t strength = 0;            // 8.8
    std::uint8_t flags = 0;               // 0x80 inner, 0x40 knockout, 0x20 composite, 0x1f passes
};

inline constexpr std::uint8_t GLOW_INNER = 0x80;
inline constexpr std::uint8_t GLOW_KNOCKOUT = 0x40;
inline constexpr std::uint8_t GLOW_COMPOSITE = 0x20;

// Applies the glow with offset (dx, dy); returns the box that now holds drawn
// pixels. `drawn` is the box known before the step.
DrawnBox glow_at(const BitmapView& bitmap, const GlowParams& params, std::optional<DrawnBox> drawn, float dx, float dy,
                 Level level);
DrawnBox glow(const BitmapView& bitmap, const GlowParams& params, std::optional<DrawnBox> drawn, float dx, float dy);

// The drop shadow's offset from 16.16 angle (radians) and distance, rounded half
// away from zero.
std::pair<float, float> shadow_offset(std::int32_t angle, std::int32_t distance);

}  // namespace pennon_render_software::filters

#pragma once
// Script numbers to the units the display list keeps and back: pixels to
// twips, alpha to 8.8 fixed point, rotations brought into range, rectangles
// between pixels and twips, blend-mode names, and points mapped by matrices.
#include <cstdint>
#include <optional>
#include <string_view>

#include "render/matrix.hpp"
#include "swf/value_types.hpp"

namespace pennon_core::avm2::flash::display {

using Rect = swf::Rectangle<swf::Twips>;
using Point = swf::Point<swf::Twips>;

// Pixels to twips: × 20, cut toward zero, clamped to the signed 32-bit
// range; NaN gives 0.
std::int32_t pixels_to_twips(double pixels) noexcept;
double twips_to_pixels(std::int32_t twips) noexcept;

// A SoundTransform factor as the display object's per-cent value: × 100,
// cut toward zero, clamped to the signed 32-bit range; NaN gives 0.
std::int32_t sound_percent(double factor) noexcept;

// The alpha multiplier (8.8): value × 256 clamped to the signed 16-bit range,
// cut toward zero; NaN gives 0.
std::int16_t alpha_to_multiplier(double alpha) noexcept;

// The rotation getter's reading of the stored degrees, and the setter's
// bringing of a value into (−180, 180].
double rotation_for_script(double degrees) noexcept;
double rotation_from_script(double degrees) noexcept;

// A rectangle of pixels as scripts give it (x, y, width, height) and its
// twips form, each coordinate rounded to a whole pixel with ties to even.
struct PixelRect {
    double x = 0, y = 0, width = 0, height = 0;
};
Rect rect_from_script(const PixelRect& r) noexcept;
PixelRect rect_to_script(const Rect& r) noexcept;
// A whole pixel with ties to even, as twips; 0 for what is not finite or
// passes 2147483647, −2147483648 as the lowest; × 20 wrapping.
std::int32_t round_pixel_to_twips(double v) noexcept;

// The blend-mode names, in code order; nothing for a name not in the table
// (compared exactly).
std::optional<std::uint8_t> blend_mode_from_name(std::u16string_view name) noexcept;
std::optional<std::uint8_t> blend_mode_from_name(std::string_view name) noexcept;
std::string_view blend_mode_name(std::uint8_t code) noexcept;

// A point in pixels mapped by a matrix, computed on twips.
Point map_point(const pennon_render::Matrix& m, double x_pixels, double y_pixels) noexcept;

// A pointer event's stage coordinate from its local coordinates and the
// target's concatenated matrix (none without a display object as target).
struct PixelPoint {
    double x = 0, y = 0;
};
PixelPoint stage_coordinates(double local_x, double local_y, const std::optional<pennon_render::Matrix>& target);

// flash.geom values to the render types.
pennon_render::Matrix matrix_from_script(double a, double b, double c, double d, double tx, double ty) noexcept;
struct ScriptColorTransform {
    double red_multiplier = 1, green_multiplier = 1, blue_multiplier = 1, alpha_multiplier = 1;
    double red_offset = 0, green_offset = 0, blue_offset = 0, alpha_offset = 0;
};
swf::ColorTransform color_transform_from_script(const ScriptColorTransform& ct) noexcept;

}  // namespace pennon_core::avm2::flash::display

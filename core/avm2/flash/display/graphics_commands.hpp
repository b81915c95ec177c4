#pragma once
// drawPath's command lists and drawTriangles' vertex lists as commands of a
// drawing, without a machine: the natives copy the vectors out and call these.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "render/shape_distill.hpp"
#include "wstr/common.hpp"

namespace pennon_display {
class Drawing;
}

namespace pennon_avm2_flash {

enum class TriangleCulling : std::uint8_t { None, Positive, Negative };
// Exactly "none", "positive" or "negative".
std::optional<TriangleCulling> triangle_culling_from_name(pennon_wstr::WStr name);
// Exactly "evenOdd" or "nonZero".
std::optional<pennon_render::FillRule> fill_rule_from_name(pennon_wstr::WStr name);

// The one failure of both: ArgumentError #2004 for the script.
struct InvalidDrawData {};

// The path in a fill segment of its own with the current fill's style and
// `rule`; the default rule again afterwards. An odd data length draws
// nothing; data running out or an unknown command ends the path there.
std::expected<void, InvalidDrawData> process_commands(pennon_display::Drawing& drawing,
                                                      std::span<const std::int32_t> commands,
                                                      std::span<const double> data, pennon_render::FillRule rule);

// (x1 − x0)(y2 − y0) − (x2 − x0)(y1 − y0) over twips, exact: the differences
// reach 2^32 and their products 2^64.
__int128 triangle_cross(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                        std::int32_t y2);

// Each triangle kept by the culling as a move and three lines back to its
// first point, in the current fill. Without indices the points are taken
// three by three; with them the first triple naming a missing point ends the
// list.
std::expected<void, InvalidDrawData> draw_triangles_internal(pennon_display::Drawing& drawing,
                                                             std::span<const double> vertices,
                                                             std::optional<std::span<const std::int32_t>> indices,
                                                             TriangleCulling culling);

}  // namespace pennon_avm2_flash

/*
 * Turns the number lists of drawPath and drawTriangles into draw commands on a Drawing, and maps
 * winding and culling names to enums. Both drawing functions check list lengths before touching
 * the drawing, so a reported failure leaves it unchanged; missing data or a bad index found later
 * just ends the list and keeps what was drawn. process_commands walks the data with one read
 * position, while draw_triangles_internal converts all points first and then picks them by
 * position or index. Both paint in the drawing's current fill.
 */
#include "core/avm2/flash/display/graphics_commands.hpp"

#include <vector>

#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/display/drawing.hpp"
#include "wstr/ops.hpp"

namespace pennon_avm2_flash {

namespace {

using pennon_render::DrawCommand;
using TwipsPair = std::pair<std::int32_t, std::int32_t>;

bool name_is(pennon_wstr::WStr s, const char* ascii) { return s == pennon_wstr::WStr::from_latin1(ascii); }

// The point at `pos`, advancing it; none when fewer than two values remain.
std::optional<TwipsPair> read_data_point(std::span<const double> data, std::size_t& pos) {
    // With four values, position 2 still reads a point and position 4 gives none. A position
    // already past the end, as a skipped pair can leave it, is caught here too.
    if (pos + 1 >= data.size()) return std::nullopt;
    const TwipsPair p{pixels_to_twips(data[pos]), pixels_to_twips(data[pos + 1])};
    pos += 2;
    return p;
}

}  // namespace

std::optional<TriangleCulling> triangle_culling_from_name(pennon_wstr::WStr name) {
    if (name_is(name, "none")) return TriangleCulling::None;
    if (name_is(name, "positive")) return TriangleCulling::Positive;
    if (name_is(name, "negative")) return TriangleCulling::Negative;
    return std::nullopt;
}

std::optional<pennon_render::FillRule> fill_rule_from_name(pennon_wstr::WStr name) {
    if (name_is(name, "evenOdd")) return pennon_render::FillRule::EvenOdd;
    if (name_is(name, "nonZero")) return pennon_render::FillRule::NonZero;
    return std::nullopt;
}

std::expected<void, InvalidDrawData> process_commands(pennon_display::Drawing& drawing,
                                                      std::span<const std::int32_t> commands,
                                                      std::span<const double> data, pennon_render::FillRule rule) {
    // Tested before the data length, so an empty command list succeeds even with odd data and
    // starts no new fill segment.
    if (commands.empty()) return {};
    if (data.size() % 2 != 0) return std::unexpected(InvalidDrawData{});
    // Gives the style by value, so new_fill gets its own copy and not a reference into the fill it
    // is about to replace.
    auto current_style = [&]() -> std::optional<swf::types::FillStyle> {
        if (const auto& f = drawing.current_fill()) return f->style;
        return std::nullopt;
    };
    drawing.new_fill(current_style(), rule);
    std::size_t pos = 0;
    for (const std::int32_t command : commands) {
        if (command < 0 || command > 6) break;
        if (command == 0) continue;
        // Commands 4 and 5 carry an unused pair before their point: with data 0, 0, 10, 20 the
        // first pair is skipped and the point is (10, 20).
        if (command == 4 || command == 5) pos += 2;
        if (command == 1 || command == 2 || command == 4 || command == 5) {
            const auto p = read_data_point(data, pos);
            if (!p) break;
            const bool move = command == 1 || command == 4;
            drawing.draw_command(move ? DrawCommand::move_to(p->first, p->second)
                                      : DrawCommand::line_to(p->first, p->second));
        } else if (command == 3) {
            const auto control = read_data_point(data, pos);
            // Each point is read only if the one before it was there, so testing the last is
            // enough and a curve is never drawn from part of its points.
            const auto anchor = control ? read_data_point(data, pos) : std::nullopt;
            if (!anchor) break;
            drawing.draw_command(DrawCommand::quad_to(control->first, control->second, anchor->first, anchor->second));
        } else {
            const auto a = read_data_point(data, pos);
            const auto b = a ? read_data_point(data, pos) : std::nullopt;
            const auto anchor = b ? read_data_point(data, pos) : std::nullopt;
            if (!anchor) break;
            drawing.draw_command(
                DrawCommand::cubic_to(a->first, a->second, b->first, b->second, anchor->first, anchor->second));
        }
    }
    // Reached after an early break as well, so the path's own rule doesn't leak into whatever is
    // drawn next.
    drawing.new_fill(current_style(), std::nullopt);
    return {};
}

__int128 triangle_cross(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                        std::int32_t y2) {
    // Widened before subtracting, since the difference of two 32-bit values can overflow 32 bits.
    // For (0,0), (100,0), (0,100) the result is 100 * 100 - 0 * 0 = 10000, a positive triangle.
    const __int128 ax = static_cast<__int128>(x1) - x0, ay = static_cast<__int128>(y1) - y0;
    const __int128 bx = static_cast<__int128>(x2) - x0, by = static_cast<__int128>(y2) - y0;
    return ax * by - bx * ay;
}

std::expected<void, InvalidDrawData> draw_triangles_internal(pennon_display::Drawing& drawing,
                                                             std::span<const double> vertices,
                                                             std::optional<std::span<const std::int32_t>> indices,
                                                             TriangleCulling culling) {
    if (vertices.size() % 2 != 0) return std::unexpected(InvalidDrawData{});
    // Only an empty list gets this far, and it succeeds whatever the length of the index list.
    if (vertices.size() < 2) return {};
    const std::size_t count = vertices.size() / 2;
    if (indices && indices->size() % 3 != 0) return std::unexpected(InvalidDrawData{});
    if (!indices && count % 3 != 0) return std::unexpected(InvalidDrawData{});
    std::vector<TwipsPair> points(count);
    for (std::size_t k = 0; k < count; ++k)
        points[k] = {pixels_to_twips(vertices[2 * k]), pixels_to_twips(vertices[2 * k + 1])};
    auto draw = [&](const TwipsPair& p0, const TwipsPair& p1, const TwipsPair& p2) {
        const __int128 cross = triangle_cross(p0.first, p0.second, p1.first, p1.second, p2.first, p2.second);
        // Positive culling drops triangles with a positive cross product and keeps negative ones;
        // Negative does the reverse. A flat triangle, with cross product 0, is dropped by both and
        // drawn only under None.
        if (culling == TriangleCulling::Positive && !(cross < 0)) return;
        if (culling == TriangleCulling::Negative && !(cross > 0)) return;
        drawing.draw_command(DrawCommand::move_to(p0.first, p0.second));
        drawing.draw_command(DrawCommand::line_to(p1.first, p1.second));
        drawing.draw_command(DrawCommand::line_to(p2.first, p2.second));
        drawing.draw_command(DrawCommand::line_to(p0.first, p0.second));
    };
    if (!indices) {
        for (std::size_t k = 0; k + 2 < count; k += 3) draw(points[k], points[k + 1], points[k + 2]);
        return {};
    }
    const auto& list = *indices;
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
        // A negative index reads as a huge unsigned one, out of range.
        const auto i0 = static_cast<std::uint32_t>(list[t]), i1 = static_cast<std::uint32_t>(list[t + 1]),
                   i2 = static_cast<std::uint32_t>(list[t + 2]);
        // Ends the list without an error: with four points, indices 0, 1, 2, 0, 1, 9 draw the
        // first triangle and stop at the second.
        if (i0 >= count || i1 >= count || i2 >= count) break;
        draw(points[i0], points[i1], points[i2]);
    }
    return {};
}

}  // namespace pennon_avm2_flash

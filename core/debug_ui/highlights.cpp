/*
 * Adds coloured frames to the command list around what the debug windows point at. Bounds are
 * gathered in stage twips, mapped through the stage's view matrix, and drawn as four thin filled
 * rectangles. The windows record what is hovered while they are drawn; this code only reads that
 * state, turning stored handles back into objects.
 */
#include "core/debug_ui/highlights.hpp"

#include <algorithm>
#include <cmath>

#include "core/debug_ui/display_handle.hpp"
#include "core/debug_ui/number_text.hpp"
#include "core/display/interactive.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "render/command_list.hpp"
#include "swf/value_types.hpp"

namespace pennon_debug_ui {

namespace {

using pennon_display::DisplayObject;

// Fills a rectangle by stretching a unit one. The scale is in pixels but the translation stays in
// twips: at 20 twips a pixel, a width of 400 gives a scale of 20. The position is rounded to whole
// twips, the size is not.
void fill_twips(pennon_render::CommandList& commands, swf::Color color, double x, double y, double w, double h) {
    pennon_render::Matrix m;
    m.a = static_cast<float>(w / swf::Twips::kTwipsPerPixel);
    m.d = static_cast<float>(h / swf::Twips::kTwipsPerPixel);
    m.tx = swf::Twips{static_cast<std::int32_t>(std::lround(x))};
    m.ty = swf::Twips{static_cast<std::int32_t>(std::lround(y))};
    commands.draw_rect(color, m);
}

// The stage rectangle on screen, grown on each side and outlined, in twips.
void outline(pennon_render::CommandList& commands, const pennon_render::Matrix& view, TwipsRect stage_rect, double grow,
             double thickness, swf::Color color) {
    // An object without bounds gets no frame; growing its rectangle could otherwise turn nothing
    // into something visible.
    if (rect_is_invalid(stage_rect)) return;
    const TwipsRect r = view * stage_rect;
    // Growing comes after the view matrix, so the margin and thickness stay the same on screen at
    // any zoom. With x from 200 to 1000 and 60 for both, the frame spans 140 to 1060 and its left
    // strip covers 140 to 200, just outside the object.
    const double x0 = r.x_min.get() - grow, y0 = r.y_min.get() - grow;
    const double x1 = r.x_max.get() + grow, y1 = r.y_max.get() + grow;
    const double w = x1 - x0, h = y1 - y0;
    fill_twips(commands, color, x0, y0, w, thickness);
    // The bottom and right strips start one thickness inside the grown edge, which keeps the frame
    // within the grown rectangle.
    fill_twips(commands, color, x0, y1 - thickness, w, thickness);
    fill_twips(commands, color, x0, y0, thickness, h);
    fill_twips(commands, color, x1 - thickness, y0, thickness, h);
}

// The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. Clamping first keeps values
// such as 1.2 or -0.1 within a byte, where the bare cast would be undefined.
std::uint8_t channel_byte(float c) { return static_cast<std::uint8_t>(std::clamp(c * 255.0f, 0.0f, 255.0f)); }

}  // namespace

pennon_core::TwipsRect debug_rect_bounds(const pennon_display::DisplayObject& object) {
    // The content bounds are taken with the local-to-global matrix, so the result is already in
    // stage space and callers apply only the view matrix.
    auto r = pennon_display::bounds_with_transform(object, pennon_display::local_to_global_matrix(object),
                                                   pennon_display::BoundsMode::Content);
    if (const auto interactive = pennon_display::InteractiveObject::from(object))
        r = pennon_display::rect_union(r, pennon_display::highlight_bounds(*interactive));
    return r;
}

void draw_debug_highlights(pennon_core::UpdateContext& ctx, pennon_core::DebugUi& ui,
                           pennon_render::CommandList& commands) {
    // Leaves early when no window could ask for an outline, or when there is no stage to draw
    // over.
    if ((ui.display_objects.empty() && !ui.display_object_search && ui.avm1_objects.empty() &&
         ui.avm2_objects.empty()) ||
        !pennon_display::stage_of(ctx))
        return;
    const pennon_render::Matrix view = ctx.root.stage_settings.view_matrix;
    constexpr swf::Color red{255, 0, 0, 255};
    for (const auto& [handle, window] : ui.display_objects) {
        // This frame is 60 twips thick, 3 pixels at 20 twips each, while the red ones are 100, or
        // 5 pixels. On the same rectangle, the red frame drawn after it in this window's turn
        // covers it completely.
        if (window.debug_rect_visible) {
            const auto& c = window.debug_rect_color;
            outline(commands, view, debug_rect_bounds(fetch_display_object(ctx, handle)), 60, 60,
                    swf::Color{channel_byte(c[0]), channel_byte(c[1]), channel_byte(c[2]), 255});
        }
        if (window.hovered_object)
            outline(commands, view, debug_rect_bounds(fetch_display_object(ctx, *window.hovered_object)), 100, 100,
                    red);
        // Already a rectangle in stage space, so no object has to be fetched for it.
        if (window.hovered_bounds) outline(commands, view, *window.hovered_bounds, 100, 100, red);
    }
    if (const auto& picker = ui.display_object_search) {
        // While a result is hovered it alone is outlined for the picker; the result colours come
        // back once the pointer leaves it.
        if (picker->hovered_object) {
            outline(commands, view, debug_rect_bounds(fetch_display_object(ctx, *picker->hovered_object)), 100, 100,
                    red);
        } else {
            for (const auto& [handle, color] : picker->result_colors)
                outline(commands, view, debug_rect_bounds(fetch_display_object(ctx, handle)), 100, 100, color);
        }
    }
    for (const auto& [handle, window] : ui.avm1_objects)
        if (window.hovered_display_object)
            outline(commands, view, debug_rect_bounds(fetch_display_object(ctx, *window.hovered_display_object)), 100,
                    100, red);
    for (const auto& [handle, window] : ui.avm2_objects)
        if (window.hovered_display_object)
            outline(commands, view, debug_rect_bounds(fetch_display_object(ctx, *window.hovered_display_object)), 100,
                    100, red);
}

}  // namespace pennon_debug_ui

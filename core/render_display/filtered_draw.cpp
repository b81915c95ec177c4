// An object drawn by BitmapData.draw with its filters: its content into a
// texture of its own, the filters texture to texture, the result into the list.
#include "core/render_display/filtered_draw.hpp"

#include "core/render_display/glyph_draw.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/render_bounds.hpp"
#include "core/render_display/render_object.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {
namespace {

using pennon_display::Rect;

std::atomic<bool> g_clipped_note{false};

// Clamps before the cast, since casting a double outside the int32 range is undefined; NaN becomes
// 0.
std::int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Takes the corners as x0, y0, x1, y1, while Rect lists both x sides before the y sides.
Rect twips_rect(double x0, double y0, double x1, double y1) {
    return Rect{swf::Twips{saturate(x0)}, swf::Twips{saturate(x1)}, swf::Twips{saturate(y0)}, swf::Twips{saturate(y1)}};
}

// One of these in the list turns off the clipping to the target, so filter_reach is not relied on
// for them.
bool unbounded(const pennon_render::Filter& f) {
    return std::holds_alternative<swf::types::ConvolutionFilter>(f.value) ||
           std::holds_alternative<pennon_render::DisplacementMapFilter>(f.value) ||
           std::holds_alternative<pennon_render::ShaderFilter>(f.value);
}

// Sides within the limits of the SWF version (after clipping when `clipped`).
bool within_limits(std::uint8_t version, double w, double h, bool clipped) {
    // From version 13 the first check passes whatever the size, and the limits count only for what
    // is left after clipping. A picture 10000 pixels wide gets through the first check but fails
    // the second if it is still that wide, as 10000 > 8191.
    if (!clipped && version >= 13) return true;
    if (version >= 10) return w <= 8191 && h <= 8191 && w * h <= 16777215;
    return w <= 2880 && h <= 2880;
}

std::uint32_t to_u32(double v) {
    // Written as a negation so that NaN also gives 0.
    if (!(v > 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v);
}

}  // namespace

namespace draw_filters {

// Sends a square of one pixel (0 to 20 twips) through the filters in order and measures how far it
// grew. A result from -100 to 80 twips grew 5 pixels on the low side and 80 / 20 - 1 = 3 on the
// high side; the larger, 5, is the reach for both sides. A NaN side gives way to the other, and
// two give 0.
std::pair<double, double> filter_reach(const std::vector<pennon_render::Filter>& filters, float scale_x,
                                       float scale_y) {
    if (filters.empty()) return {0, 0};
    Rect r{swf::Twips{0}, swf::Twips{20}, swf::Twips{0}, swf::Twips{20}};
    for (auto f : filters) {
        f.scale(scale_x, scale_y);
        r = f.calculate_dest_rect(r);
    }
    auto reach = [](double lo, double hi) {
        const double a = -lo / swf::Twips::kTwipsPerPixel, b = hi / swf::Twips::kTwipsPerPixel - 1;
        const double inner = std::isnan(b) || a >= b ? a : b;
        return std::isnan(inner) ? 0.0 : std::max(0.0, inner);
    };
    return {reach(r.x_min.get(), r.x_max.get()), reach(r.y_min.get(), r.y_max.get())};
}

// Keeps the pixels that land in the target, widened on both sides by the reach and 2 more pixels.
// With origin -300, full 1000, view 200 and reach 5, the first kept pixel is floor(293 / 64) * 64
// = 256 and the end is 256 + ceil(251 / 64) * 64 = 512, so the answer is (256, 256). For an object
// well past the far edge the count is zero or less, which the caller must test.
std::pair<double, double> clip_axis(double origin, double full, double view, double reach) {
    const double r = std::ceil(reach);
    const double first = std::max(0.0, std::floor((-2 - r - origin) / 64) * 64);
    const double end = first + std::ceil((view + r + 2 - origin - first) / 64) * 64;
    const double kept_end = std::min(end, full);
    return {first, (std::isnan(kept_end) ? end : kept_end) - first};
}

}  // namespace draw_filters

// Measures the filtered area, cuts it to what can reach the target, draws the content into one
// texture, filters it between two and records the result. Each return of false comes before
// anything is added to ctx.commands, so the caller can still draw the object directly without
// drawing it twice.
bool render_filtered_for_draw(const pennon_display::DisplayObject& o, RenderContext& ctx, bool push_transform,
                              const std::optional<pennon_render::Matrix>& drawn_matrix) {
    std::vector<pennon_render::Filter> filters;
    for (const auto& f : o.base().filters)
        if (!f.impotent()) filters.push_back(f);
    if (filters.empty()) return false;

    const pennon_render::Transform& top = ctx.transform_stack.transform();
    // Children's filters spread what the object covers; its own come below.
    const Rect bounds = render_bounds_with_transform(o, top.matrix, false, 1.0f, 1.0f, ctx.bounds_memo);
    if (!pennon_display::is_valid(bounds) || bounds.x_max.get() <= bounds.x_min.get() ||
        bounds.y_max.get() <= bounds.y_min.get())
        return false;

    // The filtered area, in pixels of the target.
    const double ox = std::floor(bounds.x_min.to_pixels()), oy = std::floor(bounds.y_min.to_pixels());
    // The area is relative to (ox, oy) and in whole pixels. Bounds from 10.3 to 20.6 pixels give
    // ox = 10 and a width of ceil(10.6) = 11 pixels.
    Rect area = twips_rect(0, 0, std::ceil(bounds.x_max.to_pixels() - ox) * swf::Twips::kTwipsPerPixel,
                           std::ceil(bounds.y_max.to_pixels() - oy) * swf::Twips::kTwipsPerPixel);
    for (const auto& f : filters) area = f.calculate_dest_rect(area);
    double w = std::ceil(area.x_max.to_pixels()) - std::floor(area.x_min.to_pixels());
    double h = std::ceil(area.y_max.to_pixels()) - std::floor(area.y_min.to_pixels());
    // Filters that spread to the left or up make the area's minimum negative: with ox = 10 and a
    // minimum of -4 pixels the picture starts at target pixel 6.
    double x = ox + std::floor(area.x_min.to_pixels()), y = oy + std::floor(area.y_min.to_pixels());

    const std::uint8_t version = ctx.swf_version != 0 ? ctx.swf_version : o.base().swf_version();
    if (!within_limits(version, w, h, false)) return false;

    if (ctx.draw_target_size && std::none_of(filters.begin(), filters.end(), unbounded)) {
        const auto [rx, ry] = draw_filters::filter_reach(filters, 1.0f, 1.0f);
        const auto [tw, th] = *ctx.draw_target_size;
        const auto [kx, kw] = draw_filters::clip_axis(x, w, tw, rx);
        const auto [ky, kh] = draw_filters::clip_axis(y, h, th, ry);
        // Clipping is used only when it makes the picture smaller; the origin then moves by the
        // pixels cut off in front, so the kept part still lands in its place.
        if (kw * kh < w * h) {
            if (!g_clipped_note.exchange(true))
                PENNON_INFO("pennon_render_display::filtered_draw",
                            "BitmapData.draw: a filtered object of {}x{} pixels is filtered only where it can land "
                            "in the {}x{} bitmap",
                            w, h, tw, th);
            x += kx;
            y += ky;
            w = kw;
            h = kh;
        }
    }
    if (w < 1 || h < 1 || !within_limits(version, w, h, true)) return false;
    const std::uint32_t tw = to_u32(w), th = to_u32(h);

    auto first = ctx.renderer.create_texture_for_draw(tw, th);
    auto second = ctx.renderer.create_texture_for_draw(tw, th);
    if (!first || !second) return false;

    // The content with the area's origin at the texture's (0, 0).
    RenderContext nested(ctx.renderer);
    nested.is_offscreen = true;
    nested.use_bitmap_cache = false;
    nested.bitmaps = ctx.bitmaps;
    nested.bitmap_tracking = ctx.bitmap_tracking;
    nested.render_data = ctx.render_data;
    nested.library = ctx.library;
    nested.font_atlas = ctx.font_atlas;
    nested.ui = ctx.ui;
    nested.fonts = ctx.fonts;
    nested.mc = ctx.mc;
    nested.bounds_memo = ctx.bounds_memo;
    nested.render_number = ctx.render_number;
    nested.draw_target = true;
    // Filtered objects inside this one are clipped against this texture, not against the bitmap of
    // the outer draw.
    nested.draw_target_size = std::pair{tw, th};
    nested.swf_version = ctx.swf_version;
    nested.quality = ctx.quality;
    // The colour transform is left out here and put on the finished picture below, so the filters
    // work on the object's untinted colours.
    pennon_render::Transform moved;
    moved.matrix = top.matrix;
    // Target pixel x becomes texture pixel 0: with tx = 200 twips and x = 6 the content is drawn
    // at 200 - 120 = 80 twips.
    moved.matrix.tx = swf::Twips{saturate(double(top.matrix.tx.get()) - x * swf::Twips::kTwipsPerPixel)};
    moved.matrix.ty = swf::Twips{saturate(double(top.matrix.ty.get()) - y * swf::Twips::kTwipsPerPixel)};
    moved.perspective_projection = top.perspective_projection;
    moved.tz = top.tz;
    nested.transform_stack.transform_mut() = moved;
    nested.nine_slice_matrix = drawn_matrix;
    render_self(o, nested);
    // Must come before the offscreen drawing, which samples the glyph rasters uploaded here.
    finish_text_drawing(nested);

    const pennon_render::PixelRegion whole{0, 0, tw, th};
    (void)ctx.renderer.render_offscreen(*first, std::move(nested.commands), ctx.quality, whole);
    pennon_render::BitmapHandle source = *first, dest = *second;
    for (const auto& f : filters) {
        (void)ctx.renderer.apply_filter(source, {0, 0}, {tw, th}, dest, {0, 0}, f);
        // After the swap source holds the newest result, so the last picture is in source for an
        // odd or an even number of filters.
        std::swap(source, dest);
    }

    pennon_render::Transform placed;
    placed.matrix.tx = swf::Twips{saturate(x * swf::Twips::kTwipsPerPixel)};
    placed.matrix.ty = swf::Twips{saturate(y * swf::Twips::kTwipsPerPixel)};
    placed.color_transform = top.color_transform;
    // A scroll rectangle moves the content: the picture moves with it.
    const std::int64_t top_x = top.matrix.tx.get(), top_y = top.matrix.ty.get();
    // The callback runs with the scroll already in the top matrix, and the difference from top_x
    // and top_y is the shift to add. It is added to placed itself, so the callback counts on being
    // run once.
    apply_standard_mask_and_scroll(o, ctx, push_transform, [&] {
        const auto& now = ctx.transform_stack.transform().matrix;
        placed.matrix.tx = swf::Twips{saturate(double(placed.matrix.tx.get()) + double(now.tx.get() - top_x))};
        placed.matrix.ty = swf::Twips{saturate(double(placed.matrix.ty.get()) + double(now.ty.get() - top_y))};
        ctx.commands.render_bitmap(source, placed, false, pennon_render::PixelSnapping::Never, whole);
    });
    return true;
}

}  // namespace pennon_render_display

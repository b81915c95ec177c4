/*
 * Draws a display object or a bitmap into a target bitmap. draw() first works out which target
 * pixels can be touched, then tries the CPU for bitmap sources, and otherwise records commands in
 * an offscreen context, wraps them for blend mode and opacity, and hands them to the renderer. The
 * result stays on the GPU side: the target is marked dirty over the touched region, together with
 * the sync object that the render returned. Cases with nothing to draw end early as success.
 */
#include "core/render_display/bitmap_draw.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "core/bitmap/bitmap_render.hpp"
#include "core/bitmap/pixel_ops.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/render_display/filtered_draw.hpp"
#include "core/render_display/glyph_draw.hpp"
#include "core/render_display/render_object.hpp"
#include "core/render_display/render_options.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {
namespace {

using pennon_bitmap::BitmapData;
using pennon_display::Rect;
namespace pr = pennon_render;

// Casting a double outside the 32-bit range is undefined, so the value is clamped first; NaN
// passes through clamp and is turned into 0 before it.
std::int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Bounds of the source in twips in the target's space.
Rect source_bounds(const DrawSource& source, const pr::Matrix& m) {
    if (const auto* bd = std::get_if<BitmapData>(&source)) {
        const Rect r{
            swf::Twips{0}, swf::Twips{saturate(static_cast<double>((*bd)->width()) * swf::Twips::kTwipsPerPixel)},
            swf::Twips{0}, swf::Twips{saturate(static_cast<double>((*bd)->height()) * swf::Twips::kTwipsPerPixel)}};
        return m * r;
    }
    const auto& o = std::get<pennon_display::DisplayObject>(source);
    // Two boxes are taken because they can differ: this one is measured untransformed and then
    // mapped as a box, the other is measured under the matrix itself. Their union is used, and an
    // invalid box is left out of it.
    Rect plain = pennon_display::bounds_with_transform(o, pr::Matrix{}, pennon_display::BoundsMode::Content);
    if (pennon_display::is_valid(plain)) plain = m * plain;
    // What the object draws under the matrix, grown by its filters.
    Rect drawn = pennon_display::bounds_with_transform(o, m, pennon_display::BoundsMode::Content);
    if (pennon_display::is_valid(drawn))
        for (const auto& f : o.base().filters) drawn = f.calculate_dest_rect(drawn);
    // With both boxes invalid this returns an invalid one, which draw() takes as nothing to draw.
    if (!pennon_display::is_valid(plain)) return drawn;
    if (!pennon_display::is_valid(drawn)) return plain;
    return pennon_display::rect_union(plain, drawn);
}

// Rounds outwards so that partly covered pixels count: x from -0.5 to 10.2 in a 100-pixel target
// gives 0 to 11. A box wholly outside collapses onto one edge and has zero width or height, which
// draw() tests for.
pr::PixelRegion pixel_region(const Rect& r, std::uint32_t w, std::uint32_t h) {
    auto px = [](double v, std::uint32_t limit) {
        const double c = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 4294967295.0);
        return static_cast<std::uint32_t>(std::min(c, static_cast<double>(limit)));
    };
    return {px(std::floor(r.x_min.to_pixels()), w), px(std::floor(r.y_min.to_pixels()), h),
            px(std::ceil(r.x_max.to_pixels()), w), px(std::ceil(r.y_max.to_pixels()), h)};
}

pr::BlendMode render_blend(std::uint8_t swf) {
    // 0, 1 and unknown numbers are all Normal. The rest rely on the renderer's enum keeping the
    // SWF order one lower, so 3 becomes value 2; reordering that enum would break the cast.
    if (swf < 2 || swf > 14) return pr::BlendMode::Normal;
    return static_cast<pr::BlendMode>(swf - 1);
}

pennon_bitmap::ChannelTransform channels(const swf::ColorTransform& c) {
    return {c.r_multiply.get(),
            c.g_multiply.get(),
            c.b_multiply.get(),
            c.a_multiply.get(),
            c.r_add,
            c.g_add,
            c.b_add,
            c.a_add};
}

// The unit square stretched over `r`.
pr::Matrix covering(const Rect& r) {
    pr::Matrix m;
    // Scale is in pixels while the translation stays in twips: x from 200 to 600 gives a = 20 and
    // tx = 200. Subtracting in double keeps a very wide rectangle from overflowing 32 bits.
    m.a = static_cast<float>((double(r.x_max.get()) - r.x_min.get()) / swf::Twips::kTwipsPerPixel);
    m.d = static_cast<float>((double(r.y_max.get()) - r.y_min.get()) / swf::Twips::kTwipsPerPixel);
    m.tx = r.x_min;
    m.ty = r.y_min;
    return m;
}

// Swaps the handle in place, going down into blend groups and both sides of alpha masks. A new
// command that holds a bitmap or a nested list needs a branch here, or draw() could find the
// target in the list and still leave it there.
void replace_bitmap(pr::CommandList& list, const pr::BitmapHandle& from, const pr::BitmapHandle& to) {
    for (auto& c : list.commands()) {
        if (auto* b = std::get_if<pr::cmd::RenderBitmap>(&c)) {
            if (b->bitmap == from) b->bitmap = to;
        } else if (auto* s = std::get_if<pr::cmd::RenderStage3D>(&c)) {
            if (s->bitmap == from) s->bitmap = to;
        } else if (auto* bl = std::get_if<pr::cmd::Blend>(&c)) {
            if (bl->commands) replace_bitmap(*bl->commands, from, to);
        } else if (auto* m = std::get_if<pr::cmd::RenderAlphaMask>(&c)) {
            if (m->maskee) replace_bitmap(*m->maskee, from, to);
            if (m->mask) replace_bitmap(*m->mask, from, to);
        }
    }
}

// Whether the draw can leave pixels less than opaque where they were
// opaque: its own mode or, for an object, a mode below it that cuts by alpha.
bool may_lower_alpha(const DrawSource& source, std::uint8_t blend_mode) {
    const auto mode = render_blend(blend_mode);
    if (mode == pr::BlendMode::Alpha || mode == pr::BlendMode::Erase) return true;
    const auto* o = std::get_if<pennon_display::DisplayObject>(&source);
    // Only a container has children whose modes could cut, so a bitmap source or a childless
    // object is settled by its own mode.
    if (!o || !o->is_container()) return false;
    const auto* children = pennon_display::container_of(*o);
    return children && cut_by_alpha(*children->render_list());
}

// An opaque bitmap's texture stays opaque: opaque black is screened over
// `region` (alpha to one, the colours kept, as the read-back keeps them).
void keep_opaque(pr::CommandList& commands, const pr::PixelRegion& region) {
    const auto twips = [](std::uint32_t px) { return swf::Twips{saturate(double(px) * swf::Twips::kTwipsPerPixel)}; };
    const Rect r{twips(region.x_min), twips(region.x_max), twips(region.y_min), twips(region.y_max)};
    pr::CommandList black;
    // Screen computes s + d - s * d. With black, s is 0 and the colour stays d; with source alpha
    // 1, a destination alpha of 0.4 becomes 1 + 0.4 - 0.4 = 1.
    black.draw_rect(swf::Color{0, 0, 0, 255}, covering(r));
    pr::RenderBlendMode screen;
    screen.builtin = pr::BlendMode::Screen;
    commands.blend(std::move(black), std::move(screen), r);
}

}  // namespace

const char* draw_error_text(DrawError) { return "Render backend does not support BitmapData.draw"; }

bool draws_bitmap(const pr::CommandList& commands, const pr::BitmapHandle& bitmap) {
    bool found = false;
    // Shapes are passed over; just bitmap handles are compared, by handle equality and not by
    // pixels.
    commands.for_each_drawn([&](const pr::BitmapHandle& b) { found = found || b == bitmap; },
                            [](const pr::ShapeHandle&) {});
    return found;
}

std::expected<void, DrawError> draw(pr::RenderBackend& renderer, pennon_bitmap::BitmapTracking& bitmaps,
                                    const BitmapData& target, const DrawSource& source, const DrawOptions& options) {
    const pr::Matrix& m = options.transform.matrix;
    const Rect bounds = source_bounds(source, m);
    if (!pennon_display::is_valid(bounds)) return {};
    const pr::PixelRegion region = pixel_region(bounds, target->width(), target->height());
    if (region.width() == 0 || region.height() == 0) return {};

    const auto* source_bitmap = std::get_if<BitmapData>(&source);
    // A bitmap source in alpha or erase mode leaves the target as it is, and that counts as
    // success.
    if (source_bitmap && (options.blend_mode == 11 || options.blend_mode == 12)) return {};
    if (source_bitmap) {
        pennon_bitmap::BitmapDraw cpu;
        cpu.a = m.a, cpu.b = m.b, cpu.c = m.c, cpu.d = m.d;
        cpu.tx = m.tx.get(), cpu.ty = m.ty.get();
        cpu.color = channels(options.transform.color_transform);
        cpu.blend_mode = options.blend_mode;
        if (options.clip)
            cpu.clip = std::array<double, 4>{double(options.clip->x_min.get()), double(options.clip->y_min.get()),
                                             double(options.clip->x_max.get()), double(options.clip->y_max.get())};
        // True means the CPU path has done the whole draw. On false the offscreen path starts from
        // the beginning with the same options.
        if (pennon_bitmap::draw_bitmap_on_cpu(renderer, target, *source_bitmap, cpu)) return {};
    }

    // Offscreen: the draw's transform stands in for the source's own.
    RenderContext ctx(renderer);
    ctx.is_offscreen = true;
    ctx.use_bitmap_cache = false;
    ctx.bitmap_tracking = &bitmaps;
    ctx.draw_target = true;
    ctx.draw_target_size = std::pair{target->width(), target->height()};
    ctx.swf_version = options.swf_version;
    ctx.quality = options.quality;
    ctx.library = options.library;
    if (options.library) ctx.font_atlas = &options.library->font_atlas();
    ctx.render_number = options.render_number;
    // The base transform for everything recorded below; both the bitmap branch and the object
    // branch draw under it.
    ctx.transform_stack.push(options.transform);
    if (options.clip) {
        // The clip is a mask: the rectangle drawn between push and activate defines it, and what
        // follows is limited to it. The same rectangle has to be drawn again between deactivate
        // and pop, so the two blocks must stay matched.
        ctx.commands.push_mask();
        ctx.commands.draw_rect(swf::Color{0, 0, 0, 255}, covering(*options.clip));
        ctx.commands.activate_mask();
    }
    if (source_bitmap) {
        pennon_bitmap::BitmapRenderTarget into{renderer, ctx.commands, bitmaps, true};
        pennon_bitmap::render_bitmap_data(*source_bitmap, into, ctx.transform_stack.transform(), options.smoothing,
                                          pr::PixelSnapping::Never);
    } else {
        render_with_options(std::get<pennon_display::DisplayObject>(source), ctx, kDrawSourceOptions);
    }
    if (options.clip) {
        ctx.commands.deactivate_mask();
        ctx.commands.draw_rect(swf::Color{0, 0, 0, 255}, covering(*options.clip));
        ctx.commands.pop_mask();
    }
    // Has to run before the command list is moved out of ctx below.
    finish_text_drawing(ctx);

    auto texture = target->bitmap_handle(renderer);
    if (!texture) return {};
    pr::CommandList commands = std::move(ctx.commands);
    // The whole recording becomes one blend group, so the mode applies to the finished picture and
    // not to each piece in it.
    if (options.blend_mode != 0) {
        pr::RenderBlendMode mode;
        mode.builtin = render_blend(options.blend_mode);
        pr::CommandList wrapped;
        wrapped.blend(std::move(commands), std::move(mode), bounds);
        commands = std::move(wrapped);
    }
    // Comes after the wrapping so that the black lies on top of the finished blend, not inside it.
    if (!target->transparency() && may_lower_alpha(source, options.blend_mode)) keep_opaque(commands, region);
    // Drawn into itself: the renderer reads a copy taken now, never the
    // pixels it is writing.
    std::optional<BitmapData> snapshot;
    if (draws_bitmap(commands, texture)) {
        // The optional is declared outside this block so that the copy lives until the offscreen
        // render has been issued.
        snapshot = target.clone_data(renderer);
        pr::BitmapHandle copy = snapshot ? (*snapshot)->bitmap_handle(renderer) : nullptr;
        if (!copy) {
            PENNON_WARN("pennon_render_display::bitmap_draw",
                        "BitmapData.draw: no memory for a copy of the bitmap drawn into itself; nothing drawn");
            return {};
        }
        replace_bitmap(commands, texture, copy);
    }
    pr::PixelRegion marked = region;
    // A read-back still pending from an earlier draw is cancelled, so its region is added to this
    // one; otherwise those earlier pixels would no longer be marked as changed.
    if (auto cancelled = target->cancel_gpu_sync()) marked.union_with(*cancelled);
    auto sync = renderer.render_offscreen(texture, std::move(commands), options.quality, marked);
    // No sync object is the single failure reported to the caller; the other early exits return
    // success.
    if (!sync) return std::unexpected(DrawError::OffscreenUnsupported);
    target->set_gpu_dirty(std::move(sync), marked);
    return {};
}

}  // namespace pennon_render_display

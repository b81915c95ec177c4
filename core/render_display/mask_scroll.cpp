// Mask objects, scroll rectangles and the culling of leaves.
#include "core/render_display/mask_scroll.hpp"

#include <limits>
#include <utility>

#include "core/display/bitmap_cache.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/render_object.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

using pennon_display::DisplayObject;
using pennon_render::Matrix;
using Rect = swf::Rectangle<swf::Twips>;

namespace {

// Both markers of "nothing visible": the display list's and the stage settings'.
bool is_invalid_view(const Rect& r) {
    return r.x_min.get() == pennon_display::kInvalidEdge || r.x_min.get() == std::numeric_limits<std::int32_t>::max();
}

// Edges count as inside: a rectangle ending at x = 100 meets one starting at x = 100, so content
// that only touches the view is still drawn.
bool meets(const Rect& a, const Rect& b) {
    return !(a.x_min.get() > b.x_max.get() || a.x_max.get() < b.x_min.get() || a.y_min.get() > b.y_max.get() ||
             a.y_max.get() < b.y_min.get());
}

Rect grown(const Rect& r, std::int32_t by) {
    return Rect{swf::Twips{r.x_min.get() - by}, swf::Twips{r.x_max.get() + by}, swf::Twips{r.y_min.get() - by},
                swf::Twips{r.y_max.get() + by}};
}

// The masker's own content under the mask transform, as a mask's shape.
void draw_masker(const DisplayObject& masker, RenderContext& ctx, const pennon_render::Transform& t) {
    // Runs once when a stencil mask is opened and again when it is closed. Both runs need the same
    // stack beneath them, which is why the scroll offset is pushed before the first and popped
    // after the second.
    ctx.transform_stack.push(t);
    ctx.nine_slice_matrix = t.matrix;
    render_self(masker, ctx);
    ctx.nine_slice_matrix.reset();
    ctx.transform_stack.pop();
}

}  // namespace

// Copies the pending rectangle into the one drawing uses, so a change made by a script shows only
// from this point on. Without the flag, the old rectangle is cleared only if the object already
// has rare data.
void take_next_scroll_rect(const DisplayObject& child) {
    auto& b = child.base_mut();
    if (b.has(pennon_display::flag::HAS_SCROLL_RECT)) {
        auto& rare = b.rare_mut();
        rare.scroll_rect = rare.next_scroll_rect;
    } else if (b.rare) {
        b.rare->scroll_rect.reset();
    }
}

MaskScrollState open_mask_and_scroll(const DisplayObject& o, RenderContext& ctx, bool push_transform) {
    MaskScrollState s;
    const auto& base = o.base();
    const auto* rare = base.rare_or_null();
    if (rare && rare->scroll_rect) {
        const Rect& r = *rare->scroll_rect;
        Matrix size;
        // The subtraction is done in double, since the difference of two int32 edges may not fit
        // in an int32. Edges 0 and 2000 twips give a scale of 100 pixels.
        size.a = static_cast<float>((static_cast<double>(r.x_max.get()) - r.x_min.get()) / swf::Twips::kTwipsPerPixel);
        size.d = static_cast<float>((static_cast<double>(r.y_max.get()) - r.y_min.get()) / swf::Twips::kTwipsPerPixel);
        // Taken before the offset is pushed, so the crop stays at the object's origin while the
        // content slides beneath it.
        s.crop = ctx.transform_stack.transform().matrix * size;
        pennon_render::Transform offset;
        // Negated as unsigned so that the smallest int32 wraps instead of overflowing. An x_min of
        // 200 gives tx = -200, which brings content at x = 200 to the origin.
        offset.matrix.tx = swf::Twips{static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(r.x_min.get()))};
        offset.matrix.ty = swf::Twips{static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(r.y_min.get()))};
        ctx.transform_stack.push(offset);
    }
    if (base.masker) {
        const DisplayObject& masker = *base.masker;
        s.masker = masker;
        // An alpha mask needs a bitmap cache on both the object and its masker; if either lacks
        // one, the stencil is used.
        s.mask = base.bitmap_cache && masker.base().bitmap_cache ? MaskScrollState::Mask::Alpha
                                                                 : MaskScrollState::Mask::Stencil;
        const Matrix masker_world = pennon_display::local_to_global_matrix(masker);
        if (push_transform) {
            // Makes the masker's world matrix relative to the object. An object matrix that cannot
            // be inverted counts as identity, which leaves the masker's world matrix as it is.
            const Matrix inverse =
                pennon_display::invert(pennon_display::local_to_global_matrix(o)).value_or(Matrix::identity());
            s.mask_transform.matrix = inverse * masker_world;
        } else {
            s.mask_transform.matrix = masker_world;
        }
    }
    // The stencil opens before the crop, so the crop nests inside it and has to be closed first.
    if (s.mask == MaskScrollState::Mask::Stencil) {
        ctx.commands.push_mask();
        draw_masker(*s.masker, ctx, s.mask_transform);
        ctx.commands.activate_mask();
    }
    if (s.crop) {
        ctx.commands.push_mask();
        ctx.commands.draw_rect(swf::Color{255, 255, 255, 255}, *s.crop);
        ctx.commands.activate_mask();
    }
    // Swapped last, so the crop's mask commands are already in the outer list and only the content
    // goes into the new one.
    if (s.mask == MaskScrollState::Mask::Alpha) s.outer = std::exchange(ctx.commands, pennon_render::CommandList{});
    return s;
}

void close_mask_and_scroll(RenderContext& ctx, MaskScrollState& s) {
    if (s.mask == MaskScrollState::Mask::Alpha) {
        // The content recorded so far is taken out, the masker is recorded into a fresh list, and
        // the outer list is put back before the pair is added to it. The scroll offset is still on
        // the stack here, as it was for the content.
        pennon_render::CommandList maskee = std::exchange(ctx.commands, pennon_render::CommandList{});
        ctx.transform_stack.push(s.mask_transform);
        render_with_options(*s.masker, ctx, kMaskObjectOptions);
        ctx.transform_stack.pop();
        pennon_render::CommandList mask = std::exchange(ctx.commands, std::move(s.outer));
        // The list itself drops both while masks are nested two deep.
        ctx.commands.render_alpha_mask(std::move(maskee), std::move(mask));
    }
    if (s.crop) {
        ctx.commands.deactivate_mask();
        // Repeats the rectangle drawn on opening, with the matrix kept in the state, before the
        // mask level is popped.
        ctx.commands.draw_rect(swf::Color{255, 255, 255, 255}, *s.crop);
        ctx.commands.pop_mask();
    }
    if (s.mask == MaskScrollState::Mask::Stencil) {
        ctx.commands.deactivate_mask();
        draw_masker(*s.masker, ctx, s.mask_transform);
        ctx.commands.pop_mask();
    }
    // The offset goes last because the masker drawn above still depends on it.
    if (s.crop) ctx.transform_stack.pop();
}

bool leaf_is_off_screen(const DisplayObject& o, const RenderContext& ctx) {
    if (ctx.is_offscreen) return false;
    // A context that knows neither the stage nor a cull view draws everything.
    if (!ctx.cull_rect && !ctx.stage) return false;
    const auto* rare = o.base().rare_or_null();
    if (rare && rare->scroll_rect) {
        // With a scroll rectangle, the bounds are taken in world space without that rectangle's
        // own shift and compared with the view bounds directly, not with the cull view.
        const Rect world = pennon_display::bounds_with_transform(
            o, pennon_display::local_to_global_matrix_without_own_scroll_rect(o), pennon_display::BoundsMode::Content);
        // Invalid bounds mean there is no content to show, so the leaf counts as off screen.
        if (!pennon_display::is_valid(world)) return true;
        return !meets(world, ctx.view_bounds);
    }
    return content_is_off_screen(pennon_display::self_bounds(o, pennon_display::BoundsMode::Content), ctx);
}

bool content_is_off_screen(const Rect& own, const RenderContext& ctx) {
    if (ctx.is_offscreen) return false;
    if (!ctx.cull_rect && !ctx.stage) return false;
    // An explicit cull rectangle wins over the stage's view. The stage can be dereferenced here
    // because the check above returned when both were absent.
    const Rect view = ctx.cull_rect ? *ctx.cull_rect : cull_view(*ctx.stage, ctx.stage_view, ctx.view_bounds);
    if (!pennon_display::is_valid(own)) return true;
    return !meets(ctx.transform_stack.transform().matrix * own, view);
}

Rect cull_view(const DisplayObject& stage, const Matrix& view, const Rect& view_bounds) {
    if (is_invalid_view(view_bounds)) {
        // The invalid marker widened by 40 twips: no ordinary bounds meet it.
        constexpr std::int32_t lo = pennon_display::kInvalidEdge - 40, hi = pennon_display::kInvalidEdge + 40;
        return Rect{swf::Twips{lo}, swf::Twips{hi}, swf::Twips{lo}, swf::Twips{hi}};
    }
    const Matrix c = view * stage.base().matrix;
    // The margin is added after the matrices, so it stays 40 twips, or 2 pixels, whatever the
    // stage's scale.
    return grown(c * view_bounds, 40);
}

pennon_render::PixelBenderShaderHandle blend_shader(const pennon_display::DisplayObject& o) {
    const auto* rare = o.base().rare_or_null();
    return rare ? rare->blend_shader : nullptr;
}

}  // namespace pennon_render_display

// One object through the render pipeline: its transform, blend isolation,
// and its content drawn through its cache or directly.
#include "core/render_display/render_object.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/display/drawing.hpp"
#include "core/display/held_clips.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/render_display/bitmap_object_render.hpp"
#include "core/render_display/cache_math.hpp"
#include "core/render_display/cache_path.hpp"
#include "core/render_display/deep_walk.hpp"
#include "core/render_display/filtered_draw.hpp"
#include "core/render_display/interpolation.hpp"
#include "core/render_display/mask_scroll.hpp"
#include "core/render_display/nine_slice.hpp"
#include "core/render_display/render_bounds.hpp"
#include "core/render_display/render_kinds.hpp"
#include "core/render_display/render_text.hpp"
#include "core/timeline/movie_clip.hpp"
#include "swf/value_types.hpp"

namespace pennon_render_display {

using pennon_display::DisplayObject;
using pennon_display::Kind;
namespace flag = pennon_display::flag;

namespace {

// Without `own_matrix` the matrix stays the identity, but the colour transform is still applied.
pennon_render::Transform own_transform(const DisplayObject& o, bool own_matrix) {
    pennon_render::Transform t;
    if (own_matrix) t.matrix = o.base().matrix;
    t.color_transform = o.base().color_transform;
    return t;
}

// The stored mode numbers follow the render modes' order; the shader mode comes after them.
constexpr std::uint8_t kShaderBlendMode = 14;

// Any number past HardLight, the shader mode's included, falls back to Normal, so the cast never
// yields a value outside the named modes.
pennon_render::BlendMode render_blend_mode(std::uint8_t stored) {
    if (stored > static_cast<std::uint8_t>(pennon_render::BlendMode::HardLight))
        return pennon_render::BlendMode::Normal;
    return static_cast<pennon_render::BlendMode>(stored);
}

// The shader mode is told apart here because render_blend_mode also turns it into Normal; it still
// needs a group of its own for its shader to work on.
bool blends_as_normal(std::uint8_t stored) {
    return stored != kShaderBlendMode && render_blend_mode(stored) == pennon_render::BlendMode::Normal;
}

// These kinds keep their children in a render list. An Avm2Button is not among them: it has a
// current state instead, and code that walks the tree has to handle it separately.
bool is_container(Kind k) {
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}

void render_drawing(const pennon_display::Drawing* drawing, RenderContext& ctx) {
    if (!drawing) return;
    // Registering keeps the shape handle inside the drawing; its paths stay as they are.
    const_cast<pennon_display::Drawing*>(drawing)->render(ctx.renderer, ctx.commands, ctx.transform_stack);
}

// A Graphic that has a drawing of its own shows that drawing instead of its definition's mesh, not
// on top of it.
void render_graphic(const DisplayObject& o, RenderContext& ctx) {
    if (const auto* drawing = pennon_display::drawing_of(o)) {
        render_drawing(drawing, ctx);
        return;
    }
    render_graphic_mesh(o, ctx);
}

void render_video(const DisplayObject& o, RenderContext& ctx, RenderOptions options) {
    const auto view = swf_video_view(o);
    if (options.push_transform) ctx.transform_stack.push(own_transform(o, options.own_matrix));
    if (view && view->connected) {
        // Stands in when the view brings no state. It lives for one call, so a missing frame is
        // then logged on each drawing.
        VideoDrawState scratch;
        draw_video_frame(ctx, view->frame, view->display_width, view->display_height, view->smoothing,
                         view->expects_frame, view->state ? *view->state : scratch);
    }
    // The push happens whether or not the video is connected, so the pop stands outside that test
    // to keep the stack balanced.
    if (options.push_transform) ctx.transform_stack.pop();
}

// The unit square stretched over `r`.
pennon_render::Matrix covering(const pennon_display::Rect& r) {
    // The scale is in pixels while the offset is in twips: a rectangle from 100 to 300 twips gives
    // a = 10 and tx = 100 twips.
    pennon_render::Matrix m;
    m.a = static_cast<float>(swf::Twips{r.x_max.get() - r.x_min.get()}.to_pixels());
    m.d = static_cast<float>(swf::Twips{r.y_max.get() - r.y_min.get()}.to_pixels());
    m.tx = r.x_min;
    m.ty = r.y_min;
    return m;
}

// `by` is in twips and applies to both sides, so each dimension grows by twice as much.
pennon_display::Rect grown(pennon_display::Rect r, std::int32_t by) {
    r.x_min = swf::Twips{r.x_min.get() - by};
    r.y_min = swf::Twips{r.y_min.get() - by};
    r.x_max = swf::Twips{r.x_max.get() + by};
    r.y_max = swf::Twips{r.y_max.get() + by};
    return r;
}

// The multiplier (0..255 in 8.8) times 255/256, rounded, as a byte.
std::uint8_t alpha_byte(std::int16_t multiplier) {
    // 256 (full) becomes 255, and 128 becomes 127.5, rounded to 128. Negative multipliers end at 0
    // and those above full at 255.
    const long v = std::lround(multiplier * 255.0 / 256.0);
    return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
}

// The Alpha-mode rectangle that applies a group's alpha once over its drawing.
void append_group_alpha(pennon_render::CommandList& inner, const pennon_display::Rect& bounds, std::uint8_t alpha,
                        const pennon_render::FrameBackend& renderer) {
    if (inner.maskers_in_progress() >= 2) return;
    pennon_display::Rect rect;
    if (pennon_display::is_valid(bounds)) {
        // 40 twips are a margin of two pixels on each side, so that content touching the rim of
        // the bounds is covered too.
        rect = grown(bounds, 40);
    } else {
        // Without usable bounds the cover takes the whole viewport, since a group left uncovered
        // would show at full alpha.
        const auto size = renderer.viewport_dimensions();
        rect = {swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(size.width * swf::Twips::kTwipsPerPixel)},
                swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(size.height * swf::Twips::kTwipsPerPixel)}};
    }
    pennon_render::CommandList cover;
    // Only the alpha of this colour matters: the Alpha mode scales what is already in the group by
    // it and leaves the group's colours as they are.
    cover.draw_rect(swf::Color{0, 0, 0, alpha}, covering(rect));
    pennon_render::RenderBlendMode mode;
    mode.builtin = pennon_render::BlendMode::Alpha;
    inner.blend(std::move(cover), std::move(mode), rect);
}

// Whole pixels, halves away from zero.
swf::Twips whole_pixels(swf::Twips t) {
    // 30 twips are 1.5 pixels and become 40 twips; -30 becomes -40.
    return swf::Twips{static_cast<std::int32_t>(std::lround(t.to_pixels()) * swf::Twips::kTwipsPerPixel)};
}

// The object drawn directly where its cache would have been drawn: the
// cache's placement composed with the matrix the cache records under.
void draw_at_cache_place(const DisplayObject& o, RenderContext& ctx, RenderOptions options, const InPlaceDraw& placed,
                         const std::optional<pennon_render::Matrix>& drawn_matrix) {
    auto& top = ctx.transform_stack.transform_mut().matrix;
    const pennon_render::Matrix saved = top;
    // `corrected` tells which rounding follows: an uncorrected placement snaps to whole pixels, a
    // corrected one only when it is practically unscaled.
    const auto [at, corrected] = cached_bitmap_matrix(top, placed.kept, placed.offset_x, placed.offset_y);
    pennon_render::Matrix recorded = placed.kept.value_or(top);
    // The offset is negated in 64 bits, so even the lowest 32-bit value does not overflow before
    // the result is saturated.
    recorded.tx = swf::Twips{add_saturating(-std::int64_t{placed.offset_x}, 0)};
    recorded.ty = swf::Twips{add_saturating(-std::int64_t{placed.offset_y}, 0)};
    pennon_render::Matrix m = at;
    if (!corrected) {
        m.tx = whole_pixels(m.tx);
        m.ty = whole_pixels(m.ty);
    } else if (std::fabs(m.a - 1) < 0.001f && std::fabs(m.d - 1) < 0.001f && m.b == 0 && m.c == 0) {
        // A scale such as 1.0004 is made exactly 1 so that the content lands on the pixel grid.
        // Corrected matrices that really scale, turn or skew keep their fractions.
        m.a = m.d = 1;
        m.tx = whole_pixels(m.tx);
        m.ty = whole_pixels(m.ty);
    }
    // Content goes through `recorded` first, as it would on its way into the cache, and then
    // through the cache's placement.
    top = m * recorded;
    const Interpolation saved_interpolation = ctx.interpolation;
    const bool saved_redraw = ctx.redraw_caches, saved_inside = ctx.inside_cache;
    // Mode 2 switches Smooth Motion off for the subtree: held_back, transform_between_frames and
    // held_picture all leave early on it. The drawing then shows the current state, as a cache's
    // content would.
    ctx.interpolation.mode = 2;
    ctx.redraw_caches = true;
    // Makes mesh_mode answer InsideCache for the shapes below, unless the whole render goes to a
    // draw target.
    if (placed.kept_placement) ctx.inside_cache = true;
    apply_standard_mask_and_scroll(o, ctx, options.push_transform, [&] {
        ctx.nine_slice_matrix = drawn_matrix;
        render_self(o, ctx);
        ctx.nine_slice_matrix.reset();
    });
    // Everything changed for this object is put back, since the context goes on to its siblings.
    // This includes an interpolation mode that was set to 1 before.
    ctx.transform_stack.transform_mut().matrix = saved;
    ctx.interpolation = saved_interpolation;
    ctx.redraw_caches = saved_redraw;
    ctx.inside_cache = saved_inside;
}

// Smooth Motion: an object added or shown since the frame ran is not drawn in
// the pictures before the next frame, unless it came with its parent.
bool held_back(const DisplayObject& o, const RenderContext& ctx) {
    // Nothing is held back while a mask is in progress: leaving out an object there would change
    // what the mask lets through.
    if (ctx.interpolation.mode == 2 || ctx.commands.maskers_in_progress() != 0) return false;
    const std::uint32_t f = ctx.picture_serial;
    auto& b = o.base_mut();
    // Serial 0 stands for no picture to compare with, so an object whose attached serial is also 0
    // is not taken for a new one.
    if (f == 0 || b.attached_serial != f) return false;
    const bool without_script_check = b.has(flag::SHOWN_BY_SCRIPT);
    if (b.parent) {
        const auto& p = b.parent->base();
        // The parent came in the same frame, so the decision was made for the parent and its
        // children follow it.
        if (p.attached_serial == f) return false;
        if (p.child_replaced_serial == f && (without_script_check || p.has(flag::CHILD_REPLACED))) return false;
    }
    // An ActionScript 3 object not shown by script is held only while its subtree still has a
    // frame script to come; otherwise its look is settled and it can be drawn at once.
    if (!without_script_check && b.is_action_script_3() && !owes_frame_script(o)) return false;
    // The flag makes the counter count an object once, however many pictures leave it out. Relaxed
    // order is enough for a plain count.
    if (!b.has(flag::DRAWN)) {
        b.set(flag::DRAWN, true);
        interpolation::HELD_BACK.fetch_add(1, std::memory_order_relaxed);
    }
    return true;
}

// The transform an object is drawn with: its own, or between its source and
// its current state in a picture between frames.
pennon_render::Transform transform_between_frames(const DisplayObject& o, RenderContext& ctx, bool own_matrix) {
    pennon_render::Transform t = own_transform(o, own_matrix);
    if (ctx.interpolation.mode == 2) return t;
    const auto& b = o.base();
    const bool placed = interpolation::timeline_placed(b);
    // When the parent's timeline jumped, the old and new places are unrelated, so a child placed
    // by the timeline goes straight to its current state.
    if (placed && b.parent && interpolation::timeline_jumps(*b.parent)) return t;
    const auto* src = b.interpolation_source.get();
    if (!src || !src->shown || !interpolation::source_usable(b)) return t;
    bool matrix_changed = false;
    if (own_matrix) {
        const auto& m = b.matrix;
        const auto& s = src->matrix;
        // Without the own matrix this test is skipped, so the matrix stays the identity and only
        // the colour can be blended.
        matrix_changed = !(s.a == m.a && s.b == m.b && s.c == m.c && s.d == m.d && s.tx == m.tx && s.ty == m.ty);
        // A jump ends the blending as a whole: the colour also takes its current value at once.
        if (matrix_changed && interpolation::jumps_to(*src, m, placed)) return t;
    }
    const float f = ctx.interpolation.fraction;
    const bool color_changed = !(src->color_transform == b.color_transform);
    if (matrix_changed) {
        t.matrix = interpolation::interpolate_matrix(o, src->matrix, b.matrix, f);
        // Mode 1 is set only when something was really blended. It is not put back here, so it
        // stays in the context for the objects drawn next.
        ctx.interpolation.mode = 1;
    }
    if (color_changed) {
        t.color_transform = interpolation::interpolate_color_transform(src->color_transform, b.color_transform, f);
        ctx.interpolation.mode = 1;
    }
    return t;
}

// Between frames, the held picture of a clip a goto changed (counted once a hold).
std::optional<pennon_display::HeldClip> held_picture(const DisplayObject& container, const RenderContext& ctx) {
    // The flag is tested first because it is cheap; the walk up to the stage is needed only for
    // clips that have a held picture.
    if (ctx.interpolation.mode == 2 || !container.base().has(flag::HELD_CLIP)) return std::nullopt;
    std::optional<DisplayObject> stage = container;
    while (stage && stage->kind() != Kind::Stage) stage = stage->base().parent;
    if (!stage) return std::nullopt;
    auto picture = pennon_display::held_in(*stage, container);
    if (!picture || !picture->children) return std::nullopt;
    // DRAWN_FROM_HELD keeps the count at one per hold, although the picture may be fetched many
    // times.
    if (!container.base().has(flag::DRAWN_FROM_HELD)) {
        container.base_mut().set(flag::DRAWN_FROM_HELD, true);
        interpolation::HELD_CLIPS.fetch_add(1, std::memory_order_relaxed);
    }
    return picture;
}

// A held child's transform: as it was held, interpolated from its source in a picture between frames.
pennon_render::Transform held_transform(const pennon_display::HeldChild& h, bool jumps, RenderContext& ctx) {
    pennon_render::Transform t;
    t.matrix = h.matrix;
    t.color_transform = h.color_transform;
    // `jumps` concerns only children the timeline drives; one moved by script is still blended
    // across the jump.
    if (ctx.interpolation.mode == 2 || !h.source || (h.timeline_driven && jumps)) return t;
    const auto& src = *h.source;
    bool matrix_changed = !(src.matrix == h.matrix);
    if (matrix_changed) {
        if (interpolation::jumps_to(src, h.matrix, h.timeline_driven)) return t;
        const bool turned = !(src.matrix.a == h.matrix.a && src.matrix.b == h.matrix.b && src.matrix.c == h.matrix.c &&
                              src.matrix.d == h.matrix.d);
        // The pivot matters only when the scale or rotation part differs. A pure move passes 0, 0
        // and saves the lookup.
        const auto [px, py] =
            turned ? interpolation::object_pivot(h.child) : std::pair<std::int32_t, std::int32_t>{0, 0};
        t.matrix = interpolation::interpolate_matrix_about(src.matrix, h.matrix, h.timeline_driven, px, py,
                                                           ctx.interpolation.fraction);
    }
    if (!(src.color_transform == h.color_transform)) {
        t.color_transform = interpolation::interpolate_color_transform(src.color_transform, h.color_transform,
                                                                       ctx.interpolation.fraction);
        ctx.interpolation.mode = 1;
    } else if (matrix_changed) {
        // A change of the matrix alone must set the mode too, because the branch above sets it
        // only for colours.
        ctx.interpolation.mode = 1;
    }
    return t;
}

}  // namespace

// An ActionScript 3 clip in the subtree has a frame script for its frame that
// is not queued yet (an explicit walk: scripts can make very deep trees).
bool owes_frame_script(const DisplayObject& root) {
    std::vector<DisplayObject> todo{root};
    while (!todo.empty()) {
        const DisplayObject o = std::move(todo.back());
        todo.pop_back();
        if (o.kind() == Kind::MovieClip && o.base().is_action_script_3()) {
            if (const auto* d = pennon_timeline::clip_data(o)) {
                // Frame 0 is treated as frame 1, so a clip that has not entered its first frame is
                // asked about that frame's script.
                const std::uint16_t f = d->current_frame == 0 ? 1 : d->current_frame;
                // `frame_scripts` is indexed by the frame number itself: on frame 3 a table of 3
                // entries ends at index 2, so there is no script. A clip whose last script frame
                // equals the current one owes nothing more.
                if (d->last_script_frame != f && f < d->frame_scripts.size() && d->frame_scripts[f]) return true;
            }
        }
        if (!is_container(o.kind())) continue;
        const auto* children = pennon_display::container_of(o);
        if (!children) continue;
        const auto& list = children->render_list_ref();
        // Pushed in reverse so that the first child is popped first. The answer does not depend on
        // the order, only how soon it is found.
        for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back(*it);
    }
    return false;
}

bool cut_by_alpha(const std::vector<DisplayObject>& list) {
    // Depth first with its own stack: script-made trees may be deeper than the native stack.
    std::vector<DisplayObject> todo(list.rbegin(), list.rend());
    while (!todo.empty()) {
        const DisplayObject child = std::move(todo.back());
        todo.pop_back();
        const auto mode = render_blend_mode(child.base().blend_mode);
        // Looks at the list and everything that is drawn into the same group, and stops at the
        // first Alpha or Erase object.
        if (mode == pennon_render::BlendMode::Alpha || mode == pennon_render::BlendMode::Erase) return true;
        // A child with any other mode is a group of its own. An Alpha object inside it cuts that
        // inner group and not this one, so the walk does not go down there.
        if (!blends_as_normal(child.base().blend_mode) || !is_container(child.kind())) continue;
        const auto* children = pennon_display::container_of(child);
        if (!children) continue;
        const auto& nested = children->render_list_ref();
        todo.insert(todo.end(), nested.rbegin(), nested.rend());
    }
    return false;
}

void render_with_options(const DisplayObject& o, RenderContext& ctx, RenderOptions options) {
    // Video draws itself without the pipeline.
    if (o.kind() == Kind::Video) {
        // A video gets no blend group, cache or filter from render_base; only its own transform is
        // pushed.
        render_video(o, ctx, options);
        return;
    }
    render_base(o, ctx, options);
}

void render_base(const DisplayObject& o, RenderContext& ctx, RenderOptions options) {
    // Taken out before any early return, so a transform meant for this object cannot reach one
    // drawn inside it.
    auto pending = std::exchange(ctx.pending_transform, std::nullopt);
    // An object that masks another is not drawn in its own place. Callers that draw it as the mask
    // leave `skip_if_mask` off.
    if (options.skip_if_mask && o.base().maskee) return;
    // Past the stack guard's soft line the subtree is left out of the frame.
    if (render_too_deep()) {
        clear_invalidation_below(o);
        return;
    }

    if (options.skip_if_mask && held_back(o, ctx)) {
        // The subtree is not visited in this picture, so its invalidation marks are cleared here,
        // as for one that is too deep.
        clear_invalidation_below(o);
        return;
    }

    bool pushed = false;
    if (options.push_transform) {
        if (pending) {
            pennon_render::Transform t = std::move(*pending);
            if (!options.own_matrix) t.matrix = pennon_render::Matrix{};
            ctx.transform_stack.push(t);
        } else {
            // Only this path blends between frames; a pending transform was already blended by
            // held_transform.
            ctx.transform_stack.push(transform_between_frames(o, ctx, options.own_matrix));
        }
        pushed = true;
    }

    const auto mode = render_blend_mode(o.base().blend_mode);
    const bool isolated = !blends_as_normal(o.base().blend_mode);
    pennon_render::CommandList outer;
    // From here until the group is closed, everything goes into an empty list, and `outer` keeps
    // what the parent has drawn so far.
    if (isolated) outer = std::exchange(ctx.commands, pennon_render::CommandList{});

    // Group alpha: an Alpha or Erase child cuts through the group at full
    // alpha; the group's alpha then comes once, over the whole group.
    std::optional<std::int16_t> group_alpha;
    if (isolated && outer.maskers_in_progress() == 0 && is_container(o.kind())) {
        auto& top = ctx.transform_stack.transform_mut().color_transform;
        const std::int16_t m = top.a_multiply.get();
        const auto* children = pennon_display::container_of(o);
        // The multiplier is 8.8 fixed point, so 256 is full alpha and needs no extra step.
        // Negative values and an alpha offset cannot be expressed by one cover rectangle and stay
        // in the normal path.
        if (m >= 0 && m < 256 && top.a_add == 0 && children && cut_by_alpha(*children->render_list())) {
            group_alpha = m;
            // With a multiplier of 128 the children are drawn at 256, and the cover appended at
            // the end brings the whole group down to byte 128, once.
            top.a_multiply = swf::Fixed8::one();
        }
    }

    // Through the object's bitmap cache, at its cache's place, or directly.
    InPlaceDraw placed;
    CacheOutcome outcome = CacheOutcome::None;
    // With InPlace as the answer, `placed` holds what draw_at_cache_place needs; for the other
    // answers it is not read.
    if (ctx.use_bitmap_cache && o.base().bitmap_cache) outcome = render_through_cache(o, ctx, options, placed);

    if (outcome != CacheOutcome::Drawn) {
        if (const auto* rare = o.base().rare_or_null();
            rare && rare->opaque_background && ctx.commands.maskers_in_progress() < 2) {
            // The background goes in before the content so that it lies beneath it, and it covers
            // the object's bounds under the matrix now on the stack.
            const auto r = render_bounds_with_transform(o, ctx.transform_stack.transform().matrix, true,
                                                        ctx.view_scale_x, ctx.view_scale_y, ctx.bounds_memo);
            if (pennon_display::is_valid(r)) ctx.commands.draw_rect(*rare->opaque_background, covering(r));
        }
    }

    std::optional<pennon_render::Matrix> drawn_matrix;
    // Read before the mask and scroll step runs. Without an own matrix it stays empty, and
    // render_self then does no grid scaling for this object.
    if (pushed && options.own_matrix) drawn_matrix = ctx.transform_stack.transform().matrix;
    if (outcome == CacheOutcome::InPlace) {
        draw_at_cache_place(o, ctx, options, placed, drawn_matrix);
    } else if (outcome == CacheOutcome::None) {
        // Without caches (BitmapData.draw, or the frame with PENNON_BITMAP_CACHE=0) an object's filters
        // are run here: else the frame would show it unfiltered.
        const bool filtered = !ctx.use_bitmap_cache && !o.base().filters.empty() &&
                              render_filtered_for_draw(o, ctx, options.push_transform, drawn_matrix);
        // Filtered drawing already includes the content; drawing it here again would put an
        // unfiltered copy on top.
        if (!filtered) {
            apply_standard_mask_and_scroll(o, ctx, options.push_transform, [&] {
                ctx.nine_slice_matrix = drawn_matrix;
                render_self(o, ctx);
                ctx.nine_slice_matrix.reset();
            });
        }
    }

    // Put back by hand because the top entry may belong to the caller: when nothing was pushed, no
    // pop would undo the change.
    if (group_alpha) ctx.transform_stack.transform_mut().color_transform.a_multiply = swf::Fixed8{*group_alpha};

    if (isolated) {
        // One exchange hands over the finished group and makes the parent's list current again.
        pennon_render::CommandList inner = std::exchange(ctx.commands, std::move(outer));
        // A group that drew nothing adds no blend at all.
        if (!inner.commands().empty()) {
            const auto bounds = render_bounds_with_transform(o, ctx.transform_stack.transform().matrix, true,
                                                             ctx.view_scale_x, ctx.view_scale_y, ctx.bounds_memo);
            // The cover has to go into the group before the group is blended, or it would cut what
            // lies beneath the object instead.
            if (group_alpha) append_group_alpha(inner, bounds, alpha_byte(*group_alpha), ctx.renderer);
            pennon_render::RenderBlendMode blend;
            blend.builtin = mode;
            // Without its shader the shader mode blends as Normal.
            if (o.base().blend_mode == kShaderBlendMode) blend.shader = blend_shader(o);
            // The list drops the group itself while masks are nested two deep.
            ctx.commands.blend(std::move(inner), std::move(blend), bounds);
        }
    }

    if (pushed) ctx.transform_stack.pop();
}

namespace {

// A button state that is a clip drawing nothing itself and changing nothing of
// what its children draw: the children are sliced directly.
bool draws_only_its_children(const DisplayObject& state) {
    if (state.kind() != Kind::MovieClip) return false;
    const auto& b = state.base();
    const auto* rare = b.rare_or_null();
    // The stored mode is compared with 0, so a number that would merely fall back to Normal is
    // refused too.
    if (b.blend_mode != 0 || !b.filters.empty() || b.masker || (rare && rare->scroll_rect)) return false;
    if (!(b.color_transform == swf::ColorTransform{})) return false;
    const auto* drawing = pennon_display::drawing_of(state);
    // A drawing without valid bounds has nothing in it and counts as no drawing.
    return !drawing || !pennon_display::is_valid(drawing->shape_bounds());
}

}  // namespace

void render_self(const DisplayObject& o, RenderContext& ctx) {
    // The kinds that scale by a grid take the slot; it is empty afterwards.
    const auto grid_matrix = std::exchange(ctx.nine_slice_matrix, std::nullopt);
    std::optional<pennon_render::NineSlice> slice;
    // The slot is emptied even for kinds that do not scale by a grid, so a matrix never lasts
    // until a child is drawn.
    if (grid_matrix && (o.kind() == Kind::MovieClip || o.kind() == Kind::Avm1Button || o.kind() == Kind::Graphic ||
                        o.kind() == Kind::Avm2Button))
        slice = nine_slice::nine_slice(o, *grid_matrix);
    switch (o.kind()) {
        case Kind::Stage:
        case Kind::LoaderDisplay: render_children_with(o, ctx); return;
        case Kind::Avm1Button:
        case Kind::MovieClip:
            if (slice) {
                if (o.kind() == Kind::MovieClip)
                    if (auto* drawing = const_cast<pennon_display::Drawing*>(pennon_display::drawing_of(o))) {
                        // The slice does the scaling itself, so the drawing goes under a transform
                        // with that scale taken out. It is popped before the children, which get
                        // their slice separately.
                        ctx.transform_stack.push(nine_slice::unscaled(*slice));
                        drawing->render_sliced(ctx.renderer, ctx.commands, ctx.transform_stack, *slice,
                                               pennon_render::Matrix{});
                        ctx.transform_stack.pop();
                    }
                render_children_sliced(o, ctx, &*slice);
                return;
            }
            if (o.kind() == Kind::MovieClip) {
                // Like a shape's, a clip's own drawing off the view is left out.
                const auto* drawing = pennon_display::drawing_of(o);
                // The clip's own drawing comes before its children because it lies below them.
                // Only the drawing is culled; children outside its bounds are still visited.
                if (drawing && !content_is_off_screen(drawing->shape_bounds(), ctx)) render_drawing(drawing, ctx);
            }
            render_children_with(o, ctx);
            return;
        case Kind::Avm2Button: {
            auto state = o.as<pennon_display::Avm2ButtonRecord>()->current();
            if (!state) return;
            // The state is not in a render list, so the button does for it what
            // render_children_sliced does for each child: it clears the mark and takes up the next
            // scroll rectangle.
            state->base_mut().set(flag::CACHE_INVALIDATED, false);
            take_next_scroll_rect(*state);
            if (!slice) {
                render_with_options(*state, ctx, kChildOptions);
            } else if (draws_only_its_children(*state)) {
                // The state's children are cut by the button's grid as its own would be.
                render_children_sliced(*state, ctx, &*slice, nine_slice::drawn_matrix(*state, ctx));
            } else {
                // A state with an effect or drawing of its own cannot be skipped over, so it goes
                // through as one sliced child.
                nine_slice::render_child(*state, ctx, *slice, pennon_render::Matrix{});
            }
            return;
        }
        case Kind::Graphic:
            // Tested before the slice is used, so a grid-scaled shape off the view costs no
            // drawing either.
            if (leaf_is_off_screen(o, ctx)) return;
            if (slice) {
                ctx.transform_stack.push(nine_slice::unscaled(*slice));
                nine_slice::render_sliced(o, ctx, *slice, pennon_render::Matrix{});
                ctx.transform_stack.pop();
                return;
            }
            render_graphic(o, ctx);
            return;
        case Kind::MorphShape: render_morph_shape(o, ctx); return;
        case Kind::Bitmap:
            if (leaf_is_off_screen(o, ctx)) return;
            render_bitmap_object(o, ctx);
            return;
        case Kind::Text: render_static_text(o, ctx); return;
        case Kind::EditText:
        case Kind::TextLine: render_edit_text(o, ctx); return;
        default:
            // Video is drawn by render_with_options.
            return;
    }
}

void render_children_with(const DisplayObject& container, RenderContext& ctx) {
    render_children_sliced(container, ctx, nullptr);
}

void render_children_sliced(const DisplayObject& container, RenderContext& ctx, const pennon_render::NineSlice* slice,
                            const pennon_render::Matrix& parent) {
    // Children of a sliced clip are drawn under the slice, each shape cut by it.
    auto draw = [&](const DisplayObject& child) {
        // Both ways of drawing share the mask and visibility handling below; only this choice
        // differs.
        if (slice) nine_slice::render_child(child, ctx, *slice, parent);
        else render_with_options(child, ctx, kChildOptions);
    };
    // The children to draw: the live render list, or between frames the held
    // picture of a clip a goto changed, each with the transform it is drawn with.
    struct Entry {
        DisplayObject child;
        std::int32_t depth, clip_depth;
        bool visible;
        std::optional<pennon_render::Transform> transform;
    };
    std::vector<Entry> entries;
    // The held picture replaces the live list completely; the two are never mixed in one drawing.
    if (auto picture = held_picture(container, ctx)) {
        for (const auto& h : *picture->children)
            entries.push_back({h.child, h.depth, h.clip_depth, h.visible, held_transform(h, picture->jumps, ctx)});
    } else {
        const auto* children = pennon_display::container_of(container);
        if (!children) return;
        // A snapshot: drawing a child may change the container's children.
        const auto list = children->render_list();
        entries.reserve(list->size());
        for (const auto& child : *list) {
            const auto& b = child.base();
            entries.push_back({child, b.depth, b.clip_depth, b.has(flag::VISIBLE), std::nullopt});
        }
    }
    auto draw_entry = [&](const Entry& e) {
        // Handed over through the context for render_base to take. The slot is cleared after the
        // draw, so a transform that a child did not take cannot reach the next one.
        if (e.transform) ctx.pending_transform = e.transform;
        draw(e.child);
        ctx.pending_transform.reset();
    };
    struct MaskEntry {
        std::int32_t previous_clip_depth;
        // Points into `entries`, which must therefore not grow once the loop below has started.
        const Entry* mask;
    };
    std::vector<MaskEntry> masks;
    std::int32_t clip_depth = 0;
    // Ends the innermost mask: masking is switched off, the mask is drawn a second time to undo
    // its first drawing, and only then is it popped. The enclosing mask's clip depth applies again
    // afterwards.
    auto close_top = [&] {
        MaskEntry top = masks.back();
        masks.pop_back();
        clip_depth = top.previous_clip_depth;
        ctx.commands.deactivate_mask();
        draw_entry(*top.mask);
        ctx.commands.pop_mask();
    };
    for (const auto& e : entries) {
        const auto& child = e.child;
        auto& base = child.base_mut();
        // Read before the mark is cleared, because the branches below need to know whether the
        // marks further down may be set.
        const bool was_invalidated = base.has(flag::CACHE_INVALIDATED);
        base.set(flag::CACHE_INVALIDATED, false);
        // Done for hidden children and masks as well, so the scroll rectangle is current when they
        // are next drawn.
        take_next_scroll_rect(child);
        while (clip_depth > 0 && e.depth > clip_depth) close_top();
        // A mask at depth 1 with clip depth 5 covers depths 2 to 5; the child at depth 6 closes
        // it. With another mask inside it that ends at 3, depth 6 closes both, the inner one
        // first. An object not allowed as a mask is drawn as an ordinary child.
        if (e.clip_depth > 0 && pennon_display::allow_as_mask(child)) {
            masks.push_back({clip_depth, &e});
            clip_depth = e.clip_depth;
            ctx.commands.push_mask();
            draw_entry(e);
            ctx.commands.activate_mask();
        } else if (e.visible || ctx.commands.maskers_in_progress() != 0) {
            // Hidden children are still drawn while a mask is in progress, since there they form
            // part of the mask's shape.
            draw_entry(e);
        } else {
            // A hidden child is not drawn, so nothing would clear the marks beneath it.
            if (was_invalidated) clear_invalidation_below(child);
            continue;
        }
        // A child that masks another object is passed over in the ordinary drawing, so its
        // subtree's marks are cleared here as well.
        if (was_invalidated && base.maskee) clear_invalidation_below(child);
    }
    while (!masks.empty()) close_top();
}

void clear_invalidation_below(const DisplayObject& o) {
    // Its own stack: the marks may run down a tree deeper than the native stack.
    std::vector<DisplayObject> todo{o};
    auto clear_and_visit = [&](const DisplayObject& child) {
        // An unmarked child ends the walk on its branch. This relies on marks running up through
        // the parents: a marked object beneath an unmarked one would not be reached. The mark of
        // `o` itself is left to the caller.
        if (!child.base().has(flag::CACHE_INVALIDATED)) return;
        child.base_mut().set(flag::CACHE_INVALIDATED, false);
        todo.push_back(child);
    };
    while (!todo.empty()) {
        const DisplayObject cur = std::move(todo.back());
        todo.pop_back();
        if (is_container(cur.kind())) {
            const auto* children = pennon_display::container_of(cur);
            if (!children) continue;
            for (const auto& child : children->render_list_ref()) clear_and_visit(child);
        } else if (cur.kind() == Kind::Avm2Button) {
            // Only the button's current state is followed; its other states keep their marks.
            if (auto state = cur.as<pennon_display::Avm2ButtonRecord>()->current()) clear_and_visit(*state);
        }
    }
}

}  // namespace pennon_render_display

// How the mouse picks a clip or one of its descendants, in AVM1 and in AS3
// content, and the bounds tests of clips.
#include "core/timeline/clip_pick.hpp"

#include <atomic>
#include <mutex>

#include "base/log.hpp"
#include "core/display/drawing.hpp"
#include "core/display/interactive.hpp"
#include "core/display/shape_object.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_timeline {
namespace {

namespace hit = pennon_display::hit;
namespace flag = pennon_display::flag;
using pennon_display::Avm2MousePick;
using pennon_display::InteractiveObject;
using pennon_display::Kind;
using pennon_render::Matrix;

constexpr const char* kClipPickTarget = "pennon_timeline::clip_pick";

// Each nested clip is one native frame of a pick; past the soft line the
// subtree is left out.
bool too_deep() {
    if (!pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position())) return false;
    // The exchange lets only the first caller print the warning, even across threads; each later
    // pick past the line is still cut short, but silently.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        PENNON_WARN(kClipPickTarget,
                    "Clips are nested too deeply for the native stack; the mouse pick leaves the rest out");
    return true;
}

bool mouse_enabled(const DisplayObject& o) {
    auto io = InteractiveObject::from(o);
    return io && io->base().has_interactive(pennon_display::interactive_flag::MOUSE_ENABLED);
}

std::uint8_t own_options(const DisplayObject& clip) {
    // A clip that masks another is still hit through its own shapes.
    return clip.base().maskee ? hit::SKIP_INVISIBLE : hit::MOUSE_PICK;
}

// Reads the optional rectangle without a check, so callers must have asked has_scroll first. The
// point is in the clip's own space.
bool inside_scroll_rect(const DisplayObject& clip, Point local) {
    return pennon_display::rect_contains(*clip.base().rare->scroll_rect, local);
}

bool has_scroll(const DisplayObject& o) { return o.base().rare && o.base().rare->scroll_rect.has_value(); }

// The AVM1 "hitArea" property as a display object.
std::optional<DisplayObject> avm1_hit_area(pennon_core::UpdateContext& ctx, const DisplayObject& clip) {
    auto obj = pennon_display::avm1_object(clip);
    if (!obj) return std::nullopt;
    auto v = ctx.avm1.get_property(ctx, obj, "hitArea");
    if (!v) return std::nullopt;
    auto d = ctx.avm1.display_object_of(ctx, *v);
    if (!d) return std::nullopt;
    auto o = DisplayObject::from_erased(*d);
    // A hitArea that resolves to another kind counts as not set, and the clip's own shapes are
    // tested instead.
    switch (o.kind()) {
        case Kind::MovieClip:
        case Kind::Avm1Button:
        case Kind::EditText:
        case Kind::Video: return o;
        default: return std::nullopt;
    }
}

// The AVM1 pick of an interactive child of an AVM1 movie, by kind.
std::optional<DisplayObject> avm1_child_pick(pennon_core::UpdateContext& ctx, const DisplayObject& child, Point point,
                                             bool require) {
    switch (child.kind()) {
        case Kind::Avm1Button: return mouse_pick_avm1(ctx, child, point, require);
        case Kind::MovieClip: return movie_clip_pick_avm1(ctx, child, point, require);
        case Kind::EditText:
            // Text fields are asked with false whatever the caller requires, so they can be picked
            // in a search that otherwise wants button-mode clips only.
            if (auto* text = pennon_display::display_kinds(ctx).edit_text.get())
                return text->mouse_pick_avm1(ctx, child, point, false);
            return std::nullopt;
        default: return std::nullopt;
    }
}

// A clip with the mouse disabled passes the pick up to its parent instead of reporting a miss, so
// the content still catches the pointer for an ancestor.
Avm2MousePick taken_by(const DisplayObject& clip) {
    if (mouse_enabled(clip)) return Avm2MousePick::hit(*InteractiveObject::from(clip));
    return Avm2MousePick::propagate();
}

}  // namespace

// Records for each list entry the innermost mask over it, with masks linked outward through their
// enclosing layer. One pass is enough only because the list is in ascending depth order: a mask
// ends at the first entry deeper than its clip depth.
ClipLayers ClipLayers::of(const pennon_display::RenderList& list, std::size_t first, std::size_t end) {
    ClipLayers out;
    out.first_ = first;
    // The innermost mask still open. With a mask at depth 1 and clip depth 3, entries at depths 2
    // and 3 get its layer; at depth 4, 3 < 4 closes it and the layer around it, if there is one,
    // takes over.
    std::optional<std::uint32_t> current;
    for (std::size_t i = first; i < end; ++i) {
        const auto& child = list[i];
        const auto& b = child.base();
        while (current && out.layers_[*current].clip_depth < b.depth) current = out.layers_[*current].enclosing;
        // An entry that has a clip depth but is not allowed as a mask opens no layer, so it hides
        // nothing.
        if (b.clip_depth > 0 && pennon_display::allow_as_mask(child)) {
            out.layers_.push_back(ClipLayer{child, current, static_cast<std::uint32_t>(i), b.clip_depth});
            current = static_cast<std::uint32_t>(out.layers_.size() - 1);
            // The mask gets no layer of its own, but this entry must still be pushed to keep the
            // two lists in step by index.
            out.child_layer_.push_back(std::nullopt);
        } else {
            out.child_layer_.push_back(current);
        }
    }
    return out;
}

// Walks from the innermost mask outward and returns the first one that misses the point; nothing
// returned means the entry shows through all its masks.
std::optional<std::uint32_t> ClipLayers::failed_layer(pennon_core::UpdateContext& ctx, std::size_t index, Point point) {
    for (auto l = layer_of(index); l; l = layers_[*l].enclosing) {
        auto& layer = layers_[*l];
        // Each mask is hit-tested at most once for this set of layers and its result kept, so the
        // same layers must not be reused for another point.
        if (layer.test == ClipLayer::Test::Untested)
            layer.test = pennon_display::hit_test_shape(ctx, layer.mask, point, hit::SKIP_MASK) ? ClipLayer::Test::Hit
                                                                                                : ClipLayer::Test::Miss;
        if (layer.test == ClipLayer::Test::Miss) return l;
    }
    return std::nullopt;
}

// Tries the clip as a button first, then its children from front to back, then its own drawing.
// When button mode is required, plain shapes and the drawing cannot produce a pick, leaving
// button-mode clips and the children's own answers.
std::optional<DisplayObject> movie_clip_pick_avm1(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                                  Point point, bool require_button_mode) {
    const auto& b = clip.base();
    if (b.is_action_script_3() || !b.has(flag::VISIBLE) || b.has(flag::AVM1_REMOVED)) return std::nullopt;
    if (too_deep()) return std::nullopt;
    if (has_scroll(clip)) {
        auto local = pennon_display::global_to_local(clip, point);
        if (!local || !inside_scroll_rect(clip, *local)) return std::nullopt;
    }
    // A point outside the masker's shape rules out the clip and its whole subtree.
    if (b.masker && !pennon_display::hit_test_shape(ctx, *b.masker, point, hit::SKIP_INVISIBLE)) return std::nullopt;
    bool enabled = mouse_enabled(clip);
    if (enabled && clip_data(clip) && is_button_mode(ctx, clip)) {
        auto area = avm1_hit_area(ctx, clip);
        // The hit area replaces the clip's own shapes only when button mode is required. If it is
        // missed, the own shapes are not tried, and the search moves on to the children.
        if (require_button_mode && area && !area->base().has(flag::AVM1_REMOVED)) {
            if (pennon_display::hit_test_shape(ctx, *area, point, hit::SKIP_MASK)) return clip;
        } else if (pennon_display::hit_test_shape(ctx, clip, point, own_options(clip))) {
            return clip;
        }
    }
    const Matrix to_stage = pennon_display::local_to_global_matrix(clip);
    // A clip scaled to zero width, for example, has no inverse matrix, and the pick ends before
    // its children.
    if (!pennon_display::invert(to_stage)) return std::nullopt;

    auto list = pennon_display::container_of(clip)->render_list();
    std::optional<ClipLayers> layers;
    // The last entry is the front one. Testing before the decrement ends the loop at 0 without the
    // unsigned index wrapping round, and an empty list never enters it.
    for (std::size_t i = list->size(); i-- > 0;) {
        const auto& child = (*list)[i];
        // Masks shape what others show but are not picked themselves.
        if (child.base().clip_depth > 0) continue;
        std::optional<DisplayObject> found;
        if (auto io = InteractiveObject::from(child)) {
            if (child.base().is_action_script_3()) {
                auto r = pennon_display::mouse_pick_avm2(ctx, *io, point, require_button_mode);
                // Only a real hit counts; a propagate answer from an ActionScript 3 child is
                // dropped, and the search goes on to lower siblings.
                if (r.kind == Avm2MousePick::Kind::Hit) found = r.target->display();
            } else {
                found = avm1_child_pick(ctx, child, point, require_button_mode);
            }
        } else if (!require_button_mode && enabled &&
                   pennon_display::hit_test_shape(ctx, child, point, own_options(clip))) {
            // Shapes and other children that are not interactive stand for the clip that holds
            // them.
            found = clip;
        }
        if (!found) continue;
        // Layers are built on the first find, so a pick that touches nothing pays nothing for
        // masks. Later finds reuse them and their test results.
        if (!layers) layers = ClipLayers::of(*list, 0, list->size());
        if (auto failed = layers->failed_layer(ctx, i, point)) {
            // The search goes on below that mask.
            i = layers->layer(*failed).render_index;
            continue;
        }
        return found;
    }
    // The clip's own drawing lies behind its children, so it is tried last.
    if (!require_button_mode && enabled)
        if (const auto* d = pennon_display::drawing_of(clip))
            if (pennon_display::drawing_hit_under(*d, point, to_stage)) return clip;
    return std::nullopt;
}

// Picks under the matrix given by the caller, which is also handed down to the children, so the
// clip's own global matrix is not worked out again. The answer is a miss, a hit on a target, or a
// request that the parent take the pick.
Avm2MousePick movie_clip_pick_avm2(pennon_core::UpdateContext& ctx, const DisplayObject& clip, Point point,
                                   bool require_button_mode, const Matrix& m) {
    auto inv = pennon_display::invert(m);
    if (!inv) return Avm2MousePick::miss();
    const auto& b = clip.base();
    if (b.masker && !pennon_display::hit_test_shape(ctx, *b.masker, point, 0)) return Avm2MousePick::miss();
    // A clip serving as another's mask is not a mouse target, nor is anything inside it.
    if (b.maskee) return Avm2MousePick::miss();
    // The inverse brings the point into the clip's own space, where the scroll rectangle is
    // defined.
    if (has_scroll(clip) && !inside_scroll_rect(clip, *inv * point)) return Avm2MousePick::miss();
    if (too_deep()) return Avm2MousePick::miss();

    const auto self = *InteractiveObject::from(clip);
    const auto hit_area = clip.as<pennon_display::MovieClipRecord>()->as3_hit_area;
    // Set when a child was touched but gave no target to return at once. Lower siblings are still
    // searched, since one of them may be a proper hit; only after the loop does this decide.
    bool remembered = false;
    auto list = pennon_display::container_of(clip)->render_list();
    std::optional<ClipLayers> layers;
    for (std::size_t i = list->size(); i-- > 0;) {
        const auto& child = (*list)[i];
        if (child.base().clip_depth > 0 || child.base().maskee) continue;
        Avm2MousePick r;
        if (auto io = InteractiveObject::from(child)) {
            if (child.base().is_action_script_3()) {
                r = pennon_display::mouse_pick_avm2_under(ctx, *io, point, require_button_mode, m);
            } else if (auto picked = avm1_child_pick(ctx, child, point, require_button_mode)) {
                // An AVM1 child that picks nothing leaves the result at its default, which the
                // test below is there to skip.
                if (auto pio = InteractiveObject::from(*picked)) r = Avm2MousePick::hit(*pio);
            }
        } else if (pennon_display::hit_test_shape_under(ctx, child, point, m) &&
                   (!child.base().masker ||
                    pennon_display::hit_test_shape(ctx, *child.base().masker, point, hit::MOUSE_PICK))) {
            // A shape has no mouse events of its own, so the clip answers for it, or its parent if
            // the clip's mouse is disabled.
            r = taken_by(clip);
        }
        if (r.kind == Avm2MousePick::Kind::Miss) continue;
        if (!layers) layers = ClipLayers::of(*list, 0, list->size());
        // Unlike the AVM1 pick, only this child is passed over; siblings just above the failed
        // mask are tried too and rejected from the cached result.
        if (layers->failed_layer(ctx, i, point)) continue;
        if (r.kind == Avm2MousePick::Kind::PropagateToParent) {
            remembered = true;
            continue;
        }
        r = pennon_display::combine_child_pick(r, self);
        if (!hit_area) return r;
        // With a hit area set, a descendant can still be the target, but a hit on the clip itself
        // through its children is only remembered, because the hit area decides that.
        if (r.kind == Avm2MousePick::Kind::Hit && !(r.target->display() == clip)) return r;
        remembered = true;
    }
    if (hit_area) {
        // The area must be on stage as well as under the point; a detached one makes the clip
        // unhittable through it.
        if (pennon_display::hit_test_shape(ctx, *hit_area, point, hit::SKIP_MASK) &&
            pennon_display::is_on_stage(*hit_area))
            return taken_by(clip);
        // Content was touched outside the hit area: the clip does not take the pick, but its
        // parent may.
        if (remembered) return Avm2MousePick::propagate();
    } else if (remembered) {
        return taken_by(clip);
    }
    const auto* d = pennon_display::drawing_of(clip);
    if (!d) return Avm2MousePick::miss();
    // A clip with a scroll rectangle is measured by the global matrix that leaves that rectangle
    // out, not by the matrix passed in.
    Rect bounds = has_scroll(clip)
                      ? world_bounds(clip)
                      : pennon_display::bounds_with_transform(clip, m, pennon_display::BoundsMode::Content);
    // The box test is the quick rejection; the exact test of the drawing follows only for points
    // inside it.
    if (!pennon_display::is_valid(bounds) || !pennon_display::rect_contains(bounds, point))
        return Avm2MousePick::miss();
    if (!pennon_display::drawing_hit_under(*d, point, m)) return Avm2MousePick::miss();
    // A drawing hit never targets a clip that has a hit area or a disabled mouse; it goes to the
    // parent.
    if (mouse_enabled(clip) && !hit_area) return Avm2MousePick::hit(self);
    return Avm2MousePick::propagate();
}

// The content's box in stage space, with the clip's own scroll rectangle left out of the matrix.
Rect world_bounds(const DisplayObject& clip) {
    return pennon_display::bounds_with_transform(clip,
                                                 pennon_display::local_to_global_matrix_without_own_scroll_rect(clip),
                                                 pennon_display::BoundsMode::Content);
}

// Tests the box and not the shapes, so a point in an empty corner of a round drawing still counts.
// A clip with no valid bounds is never hit.
bool hit_test_bounds(const DisplayObject& clip, swf::Twips x, swf::Twips y) {
    Rect r = world_bounds(clip);
    return pennon_display::is_valid(r) && pennon_display::rect_contains(r, Point{x, y});
}

}  // namespace pennon_timeline

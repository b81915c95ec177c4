// The AS3 mouse pick by kind and a container's view of a child's pick.
#include "core/display/avm2_pick.hpp"

#include "core/display/ops.hpp"

namespace pennon_display {

namespace {

// A container with MOUSE_ENABLED becomes the target itself; without it the pick is handed on for
// the parent to decide in the same way.
Avm2MousePick taken_by(const InteractiveObject& container) {
    if (container.base().has_interactive(interactive_flag::MOUSE_ENABLED)) return Avm2MousePick::hit(container);
    return Avm2MousePick::propagate();
}

// An AS1/2 child's own pick, as a hit of what it found.
std::optional<Avm2MousePick> avm1_pick(UpdateContext& ctx, const DisplayObject& child, Point point, bool require) {
    auto& k = display_kinds(ctx);
    std::optional<DisplayObject> found;
    switch (child.kind()) {
        case Kind::MovieClip:
            if (k.movie_clip) found = k.movie_clip->mouse_pick_avm1(ctx, child, point, require);
            break;
        case Kind::EditText:
            if (k.edit_text) found = k.edit_text->mouse_pick_avm1(ctx, child, point, require);
            break;
        // A loader's content is a movie's root or a picture, never a button.
        default: break;
    }
    // Nothing found, no handler for the kind, or a found object that is not interactive all end as
    // nullopt, which lets the caller try the child's shape instead.
    const auto io = found ? InteractiveObject::from(*found) : std::nullopt;
    if (!io) return std::nullopt;
    return Avm2MousePick::hit(*io);
}

// A Loader's content picks as its container's only child.
Avm2MousePick loader_display_pick(UpdateContext& ctx, const InteractiveObject& loader, Point point, bool require) {
    const auto& d = loader.display();
    if (!d.base().has(flag::VISIBLE)) return Avm2MousePick::miss();
    // The scroll rectangle is tested in the loader's own coordinates, with its edges counted as
    // inside. A point that can't be converted to them is a miss.
    if (const auto* rare = d.base().rare_or_null(); rare && rare->scroll_rect) {
        const auto local = global_to_local(d, point);
        const auto& r = *rare->scroll_rect;
        if (!local || local->x < r.x_min || local->x > r.x_max || local->y < r.y_min || local->y > r.y_max)
            return Avm2MousePick::miss();
    }
    const auto list = container_of(d)->render_list();
    if (list->empty()) return Avm2MousePick::miss();
    const auto& child = list->front();
    // An AS3 child's answer is final, even a miss. An AS1/2 child that finds nothing, and a child
    // that is not interactive, go on to the shape test below.
    if (const auto io = InteractiveObject::from(child)) {
        if (child.base().is_action_script_3())
            return combine_child_pick(mouse_pick_avm2(ctx, *io, point, require), loader);
        if (auto hit = avm1_pick(ctx, child, point, require)) return combine_child_pick(*hit, loader);
    }
    std::uint8_t options = hit::SKIP_INVISIBLE;
    if (!d.base().maskee) options |= hit::SKIP_MASK;
    if (!hit_test_shape(ctx, child, point, options)) return Avm2MousePick::miss();
    // The shape has no target of its own to offer, so the loader takes the hit or passes it to its
    // parent.
    return taken_by(loader);
}

// Dispatches on the kind; a case that breaks out, for example because its handler is not set, ends
// as a miss. `ancestor` may be null and matters to movie clips only: the other kinds are picked
// without it.
Avm2MousePick pick(UpdateContext& ctx, const InteractiveObject& o, Point point, bool require,
                   const pennon_render::Matrix* ancestor) {
    auto& k = display_kinds(ctx);
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::MovieClip: {
            // Invisible clips and clips that are not AS3 are misses here; the latter are picked
            // through avm1_pick() when a loader shows them.
            if (!d.base().is_action_script_3() || !d.base().has(flag::VISIBLE) || !k.movie_clip) break;
            auto m = ancestor ? local_to_global_matrix_under(d, *ancestor) : local_to_global_matrix(d);
            return k.movie_clip->mouse_pick_avm2(ctx, d, point, require, m);
        }
        case InteractiveKind::Avm2Button:
            if (k.avm2_button) return k.avm2_button->mouse_pick_avm2(ctx, d, point, require);
            break;
        case InteractiveKind::EditText:
            if (k.edit_text) return k.edit_text->mouse_pick_avm2(ctx, d, point, require);
            break;
        case InteractiveKind::LoaderDisplay: return loader_display_pick(ctx, o, point, require);
        default: break;
    }
    return Avm2MousePick::miss();
}

}  // namespace

bool has_own_loader_info(const DisplayObject& o) {
    // The parent is optional, so it is tested before its kind is read; a clip without a parent
    // gives false.
    const auto& parent = o.base().parent;
    return o.kind() == Kind::MovieClip && parent && parent->kind() == Kind::LoaderDisplay;
}

Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const InteractiveObject& o, Point point, bool require_button_mode) {
    return pick(ctx, o, point, require_button_mode, nullptr);
}

Avm2MousePick mouse_pick_avm2_under(UpdateContext& ctx, const InteractiveObject& o, Point point,
                                    bool require_button_mode, const pennon_render::Matrix& ancestor) {
    return pick(ctx, o, point, require_button_mode, &ancestor);
}

// Works one level at a time: a result of PropagateToParent is meant to be combined again with the
// next container up. With mouse_children off, a hit on a nested button becomes a hit on the
// container, or PropagateToParent when the container lacks MOUSE_ENABLED. A miss is never turned
// into a hit.
Avm2MousePick combine_child_pick(const Avm2MousePick& child, const InteractiveObject& container) {
    switch (child.kind) {
        case Avm2MousePick::Kind::Miss: return child;
        case Avm2MousePick::Kind::PropagateToParent: return taken_by(container);
        case Avm2MousePick::Kind::Hit: break;
    }
    const auto* c = container_of(container.display());
    // An object that is no container has no mouse_children setting, so the child's hit goes on to
    // the test below.
    if (c && !c->mouse_children) return taken_by(container);
    // A Hit must carry a target, as Avm2MousePick::hit() ensures; one built by hand without it
    // would break this dereference.
    const auto& hit = child.target->display();
    // A movie's own root goes to its container as the stage does.
    return hit.kind() == Kind::Stage || has_own_loader_info(hit) ? taken_by(container) : child;
}

}  // namespace pennon_display

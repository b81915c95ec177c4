// The AS3 mouse pick by kind and a container's view of a child's pick.
#include "core/display/avm2_pick.hpp"

#include "core/display/ops.hpp"

namespace pennon_display {

namespace {

Avm2MousePick pick(UpdateContext& ctx, const InteractiveObject& o, Point point, bool require,
                   const pennon_render::Matrix* ancestor) {
    auto& k = display_kinds(ctx);
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::MovieClip: {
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
        // No kind picks for a loader display yet: a miss.
        default: break;
    }
    return Avm2MousePick::miss();
}

Avm2MousePick taken_by(const InteractiveObject& container) {
    if (container.base().has_interactive(interactive_flag::MOUSE_ENABLED)) return Avm2MousePick::hit(container);
    return Avm2MousePick::propagate();
}

}  // namespace

Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const InteractiveObject& o, Point point, bool require_button_mode) {
    return pick(ctx, o, point, require_button_mode, nullptr);
}

Avm2MousePick mouse_pick_avm2_under(UpdateContext& ctx, const InteractiveObject& o, Point point,
                                    bool require_button_mode, const pennon_render::Matrix& ancestor) {
    return pick(ctx, o, point, require_button_mode, &ancestor);
}

Avm2MousePick combine_child_pick(const Avm2MousePick& child, const InteractiveObject& container) {
    switch (child.kind) {
        case Avm2MousePick::Kind::Miss: return child;
        case Avm2MousePick::Kind::PropagateToParent: return taken_by(container);
        case Avm2MousePick::Kind::Hit: break;
    }
    const auto* c = container_of(container.display());
    if (c && !c->mouse_children) return taken_by(container);
    const auto& hit = child.target->display();
    // A loaded movie's root with loader information of its own would count
    // too; nothing tells that yet, so only the stage does.
    return hit.kind() == Kind::Stage ? taken_by(container) : child;
}

}  // namespace pennon_display

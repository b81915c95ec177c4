// The AS3 mouse pick by kind and a container's view of a child's pick.
#include "core/display/avm2_pick.hpp"

#include "core/display/ops.hpp"

namespace pennon_display {

Avm2PickHandlers& avm2_pick_handlers() {
    static Avm2PickHandlers handlers;
    return handlers;
}

namespace {

Avm2MousePick pick(UpdateContext& ctx, const InteractiveObject& o, Point point, bool require,
                   const pennon_render::Matrix* ancestor) {
    const auto& h = avm2_pick_handlers();
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::MovieClip: {
            if (!d.base().is_action_script_3() || !d.base().has(flag::VISIBLE) || !h.movie_clip) break;
            auto m = ancestor ? local_to_global_matrix_under(d, *ancestor) : local_to_global_matrix(d);
            return h.movie_clip(ctx, d, point, require, m);
        }
        case InteractiveKind::Avm2Button:
            if (h.avm2_button) return h.avm2_button(ctx, d, point, require);
            break;
        case InteractiveKind::EditText:
            if (h.edit_text) return h.edit_text(ctx, d, point, require);
            break;
        case InteractiveKind::LoaderDisplay:
            if (h.loader_display) return h.loader_display(ctx, d, point, require);
            break;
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
    auto loader_info = avm2_pick_handlers().has_own_loader_info;
    bool movie_root = hit.kind() == Kind::Stage || (hit.kind() == Kind::MovieClip && loader_info && loader_info(hit));
    return movie_root ? taken_by(container) : child;
}

}  // namespace pennon_display

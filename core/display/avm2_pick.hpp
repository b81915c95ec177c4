#pragma once
// The AS3 mouse pick of interactive objects and how a container takes a
// child's result. The kinds that pick for themselves (clips, AS3 buttons,
// text fields) answer through the player's `DisplayKinds`; a Loader's display
// picks among its content here.
#include <optional>

#include "core/display/interactive.hpp"

namespace pennon_display {

struct Avm2MousePick {
    enum class Kind : std::uint8_t { Hit, PropagateToParent, Miss };
    Kind kind = Kind::Miss;
    // The event target of a hit.
    std::optional<InteractiveObject> target;

    static Avm2MousePick hit(InteractiveObject o) { return {Kind::Hit, o}; }
    static Avm2MousePick propagate() { return {Kind::PropagateToParent, std::nullopt}; }
    static Avm2MousePick miss() { return {}; }
};

Avm2MousePick mouse_pick_avm2(UpdateContext& ctx, const InteractiveObject& o, Point point, bool require_button_mode);
// The same while a clip picks among its own children: a clip's matrix is
// taken relative to the ancestor whose matrix is given.
Avm2MousePick mouse_pick_avm2_under(UpdateContext& ctx, const InteractiveObject& o, Point point,
                                    bool require_button_mode, const pennon_render::Matrix& ancestor);
// The root of a movie a Loader shows: it holds loader information of its own.
bool has_own_loader_info(const DisplayObject& o);
// A child's pick as its container passes it on.
Avm2MousePick combine_child_pick(const Avm2MousePick& child, const InteractiveObject& container);

}  // namespace pennon_display

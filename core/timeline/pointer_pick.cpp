// The pick under the pointer and the rules that match objects across
// timeline rebuilds, tell menu-tracking objects and show the unpressed look.
#include <vector>

#include "core/display/avm2_pick.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/avm1_button.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"
#include "core/timeline/pointer.hpp"

namespace pennon_timeline {

using pennon_display::InteractiveKind;
using pennon_display::Kind;
namespace flag = pennon_display::flag;

namespace {

bool as3(const DisplayObject& o) { return o.base().is_action_script_3(); }

// The id two instances must share: none for the stage and loader displays.
std::optional<std::uint16_t> character_id_of(const DisplayObject& o) {
    // Two kinds without an id compare equal here, and so do two text lines, which share 0. For
    // those, depth, movie and parents have to tell instances apart.
    switch (o.kind()) {
        case Kind::Stage:
        case Kind::LoaderDisplay: return std::nullopt;
        case Kind::TextLine: return 0;
        default: return o.base().character_id;
    }
}

// The kinds whose children the instance search enters; it asks for a render list only after this
// test.
bool is_container(const DisplayObject& o) {
    switch (o.kind()) {
        case Kind::Stage:
        case Kind::Avm1Button:
        case Kind::MovieClip:
        case Kind::LoaderDisplay: return true;
        default: return false;
    }
}

// An AS3 hit the stage keeps for itself, as the pick's answer.
bool taken_from_as3(UpdateContext& ctx, const InteractiveObject& hit) {
    switch (hit.kind()) {
        case InteractiveKind::Avm1Button:
        case InteractiveKind::Avm2Button:
        case InteractiveKind::EditText:
        case InteractiveKind::TextLine:
        case InteractiveKind::LoaderDisplay: return true;
        case InteractiveKind::Stage: return false;
        // A loaded movie's own root goes to the stage.
        case InteractiveKind::MovieClip: return !pennon_display::has_own_loader_info(hit.display());
    }
    (void)ctx;
    return false;
}

}  // namespace

// Asks the stage's children from the top down and returns the first acceptable hit. AS3 children
// go through one shared pick, the others through the pick of their own kind; a miss moves on to
// the next lower child.
std::optional<InteractiveObject> run_mouse_pick_at(UpdateContext& ctx, std::int32_t x, std::int32_t y,
                                                   bool require_button_mode) {
    auto stage = pennon_display::stage_of(ctx);
    if (!stage) return std::nullopt;
    const pennon_display::Point point{swf::Twips{x}, swf::Twips{y}};
    const auto* stage_children = pennon_display::container_of(*stage);
    auto list = stage_children->render_list();
    auto& k = pennon_display::display_kinds(ctx);
    // The render list runs from bottom to top, so it is walked backwards to meet the topmost
    // object first.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        auto io = InteractiveObject::from(*it);
        if (!io) continue;
        if (as3(*it)) {
            auto pick = pennon_display::mouse_pick_avm2(ctx, *io, point, require_button_mode);
            // With mouse_children off on the stage, no AS3 hit is returned, though AVM1 children
            // can still be picked.
            if (pick.kind == pennon_display::Avm2MousePick::Kind::Hit && stage_children->mouse_children &&
                taken_from_as3(ctx, *pick.target))
                return pick.target;
            // Everything else goes to the stage, which yields nothing.
            continue;
        }
        std::optional<DisplayObject> hit;
        switch (it->kind()) {
            case Kind::MovieClip:
                // The handler for a kind may be absent; such an object then counts as not hit.
                if (k.movie_clip) hit = k.movie_clip->mouse_pick_avm1(ctx, *it, point, require_button_mode);
                break;
            case Kind::Avm1Button: hit = mouse_pick_avm1(ctx, *it, point, require_button_mode); break;
            case Kind::EditText:
                if (k.edit_text) hit = k.edit_text->mouse_pick_avm1(ctx, *it, point, require_button_mode);
                break;
            default: break;
        }
        if (hit)
            if (auto picked = InteractiveObject::from(*hit)) return picked;
    }
    return std::nullopt;
}

// Compares the two objects, then their parents, level by level, until the chains meet or end. Two
// clips at depth 3 with the same id and movie under one parent match after a single step; if their
// parents are different objects, those must match in the same way.
bool check_display_object_equality(const DisplayObject& first, const DisplayObject& second) {
    DisplayObject a = first, b = second;
    for (;;) {
        const auto& ab = a.base();
        const auto& bb = b.base();
        // An AS3 object made by script has no place on a timeline to be matched by, so it fails
        // here even when compared with itself. The test is repeated for every parent reached.
        if ((as3(a) && !ab.has(flag::INSTANTIATED_BY_TIMELINE)) || (as3(b) && !bb.has(flag::INSTANTIATED_BY_TIMELINE)))
            return false;
        if (ab.depth != bb.depth) return false;
        if (character_id_of(a) != character_id_of(b)) return false;
        // Character ids are numbered per movie, so equal ids mean something only within the same
        // movie, compared here by address.
        if (&*ab.movie != &*bb.movie) return false;
        const auto& pa = ab.parent;
        const auto& pb = bb.parent;
        // Chains that end together match; if one ends earlier, the objects sit at different
        // levels.
        if (!pa || !pb) return !pa && !pb;
        if (*pa == *pb) return true;
        a = *pa;
        b = *pb;
    }
}

// The container itself is not compared, only what lies below it. The result may be any kind of
// display object, so a caller that needs an interactive one must check.
std::optional<DisplayObject> find_first_character_instance(const DisplayObject& container,
                                                           const DisplayObject& target) {
    if (!is_container(container)) return std::nullopt;
    // Depth first from the bottom, with a stack of its own: clips nest without limit.
    struct Level {
        // Sharing ownership of the list keeps it alive for as long as its level is on the stack.
        std::shared_ptr<const pennon_display::RenderList> list;
        std::size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({pennon_display::container_of(container)->render_list()});
    while (!stack.empty()) {
        auto& top = stack.back();
        if (top.next >= top.list->size()) {
            stack.pop_back();
            continue;
        }
        // The child is copied and the index advanced before anything is pushed: a push can move
        // the stack's storage and leave `top` dangling, and the level must resume at the next
        // sibling.
        const DisplayObject child = (*top.list)[top.next++];
        // A child is tested before its own children, so an outer match wins over one nested in it.
        if (check_display_object_equality(child, target)) return child;
        if (is_container(child)) stack.push_back({pennon_display::container_of(child)->render_list()});
    }
    return std::nullopt;
}

// A stored script property decides when there is one. Without it the answer is the button's own
// setting, or false for clips and text fields.
bool tracks_as_menu(UpdateContext& ctx, const InteractiveObject& o) {
    const auto& d = o.display();
    bool answer = false;
    switch (o.kind()) {
        case InteractiveKind::Avm1Button: {
            const auto& shared = d.as<pennon_display::Avm1ButtonRecord>()->shared;
            answer = shared && shared->track_as_menu;
            break;
        }
        case InteractiveKind::MovieClip: break;
        case InteractiveKind::EditText:
            // A text field with an AS3 object never tracks as a menu, whatever a script stored.
            if (pennon_display::avm2_object(d)) return false;
            break;
        default: return false;
    }
    auto obj = pennon_display::avm1_object(d);
    if (!obj) return answer;
    // The stored value: no getter runs in the middle of input dispatch.
    auto value = ctx.avm1.get_stored_property(ctx, obj, "trackAsMenu");
    if (!value) return answer;
    // The conversion to a boolean depends on the SWF version of the object's AVM1 root, so the
    // same stored value can give different answers in different movies.
    return avm1_boolean(*value, pennon_display::avm1_root(d).base().swf_version());
}

// `over` picks the look for a pointer still on the object; otherwise the object shows its up look.
void show_unpressed(UpdateContext& ctx, const InteractiveObject& o, bool over) {
    const auto& d = o.display();
    switch (o.kind()) {
        case InteractiveKind::Avm1Button: set_state(ctx, d, over ? ButtonState::Over : ButtonState::Up); break;
        case InteractiveKind::Avm2Button: {
            // The AS3 button's own state change comes with its subsystem; the
            // state it shows is kept here meanwhile.
            auto& r = const_cast<pennon_display::Avm2ButtonRecord&>(*d.as<pennon_display::Avm2ButtonRecord>());
            const std::uint8_t to = over ? 1 : 0;
            // Only a real change marks the button and drops its cached bitmap, so repeated calls
            // cost no redraw.
            if (r.current_state != to) {
                r.current_state = to;
                r.state_changed = true;
                pennon_display::invalidate_cached_bitmap(d);
            }
            break;
        }
        case InteractiveKind::MovieClip: {
            if (!is_button_mode(ctx, d)) break;
            auto label = pennon_wstr::WString::from_utf8(over ? "_over" : "_up");
            // A clip without the label stays on its current frame.
            if (auto frame = frame_label_to_number(d, label.as_wstr())) goto_frame(ctx, d, *frame, false);
            break;
        }
        default: break;
    }
}

}  // namespace pennon_timeline

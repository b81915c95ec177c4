/*
 * Changes and reads a container's render list on behalf of scripts. Adding and moving a child pass
 * through validate_add_operation, then flag the child as placed by script, then call
 * insert_at_index; the removals end in remove_one, which marks the child for the length of the
 * removal. Reads go through count, index_of and at, which treat a receiver that is not a container
 * as one with no children. The two subtree walks keep their own stack and visit a parent before
 * its children. The last functions read and write the tab and mouse flags for children.
 */
#include "core/avm2/flash/display/logic/container_rules.hpp"

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/button_mode.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_display::container_of;
using pennon_display::Kind;
namespace flag = pennon_display::flag;

namespace {

std::size_t count(const DisplayObject& c) {
    const auto* cc = c.is_container() ? container_of(c) : nullptr;
    return cc ? cc->num_children() : 0;
}

// None means either that the receiver is no container or that the child is not in its render list;
// callers that do not test the receiver first answer both with #2025.
std::optional<std::size_t> index_of(const DisplayObject& c, const DisplayObject& child) {
    const auto* cc = c.is_container() ? container_of(c) : nullptr;
    return cc ? cc->render_index_of(child) : std::nullopt;
}

// The bound is tested before the list is indexed: with three children, 2 gives the last one and 3
// gives none.
std::optional<DisplayObject> at(const DisplayObject& c, std::size_t i) {
    const auto* cc = c.is_container() ? container_of(c) : nullptr;
    if (!cc || i >= cc->num_children()) return std::nullopt;
    return cc->render_list_ref()[i];
}

void mark_placed_by_script(const DisplayObject& o) { o.base_mut().flags |= flag::PLACED_BY_SCRIPT; }

// One child leaves its parent, refusing a removal of a child already being removed.
ApiResult<void> remove_one(UpdateContext& ctx, const DisplayObject& child) {
    auto& b = child.base_mut();
    // The flag is still set while pennon_display::remove_child runs below, so a second removal of
    // the same child reached from inside the first stops here with #2094.
    if (b.has(flag::IN_REMOVAL)) return std::unexpected(error_2094());
    b.flags |= flag::PLACED_BY_SCRIPT | flag::IN_REMOVAL;
    b.flags &= ~pennon_timeline::kPlacedWithoutParentObject;
    // The parent comes from the child's own link, not from the caller's receiver. A child without
    // a parent only has its flags changed.
    if (auto parent = child.base().parent) pennon_display::remove_child(ctx, *parent, child);
    // Without this reset every later removal of the child would fail with #2094.
    child.base_mut().flags &= ~flag::IN_REMOVAL;
    return {};
}

}  // namespace

ApiResult<void> validate_add_operation(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child,
                                       std::uint32_t index) {
    if (child.kind() == Kind::Stage) return std::unexpected(error_3783());
    // The movie handle is tested before its version is read, so with no root movie set this rule
    // does not apply.
    if (!child.base().is_action_script_3() && ctx.root.root_movie.gc() && ctx.root.root_movie->version() > 9)
        return std::unexpected(error_2180());
    // The walk starts at the container itself, so a match on the first step is #2024 and a later
    // one #2150. With A holding B and B holding C, adding A to C visits C, B, A and fails with
    // #2150; letting it through would close a parent cycle.
    for (std::optional<DisplayObject> cur = container; cur; cur = cur->base().parent) {
        if (*cur == child) return std::unexpected(*cur == container ? error_2024() : error_2150());
    }
    // An index equal to the count is allowed and means the end: with three children 3 passes and 4
    // fails.
    if (index > count(container)) return std::unexpected(error_2006());
    return {};
}

std::int32_t num_children(const DisplayObject& receiver) { return static_cast<std::int32_t>(count(receiver)); }

ApiResult<MaybeObject> add_child(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child) {
    // Null is refused before the receiver is looked at, so a null child fails even on a receiver
    // that is not a container.
    if (!child) return std::unexpected(error_2007("child"));
    if (!receiver.is_container()) return MaybeObject{};
    auto index = static_cast<std::uint32_t>(count(receiver));
    PENNON_TRY_VOID(validate_add_operation(ctx, receiver, *child, index));
    // Marked only after validation, so a refused child keeps its flags as they were.
    mark_placed_by_script(*child);
    pennon_display::insert_at_index(ctx, receiver, *child, index);
    return child;
}

ApiResult<MaybeObject> add_child_at(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child,
                                    std::int32_t index) {
    if (!child) return std::unexpected(error_2007("child"));
    if (!receiver.is_container()) return MaybeObject{};
    // A negative index wraps to a huge one, -1 to 4294967295, and so fails the check for an index
    // past the end. That check runs last, so a stage passed with index -1 still reports #3783.
    auto at_index = static_cast<std::uint32_t>(index);
    PENNON_TRY_VOID(validate_add_operation(ctx, receiver, *child, at_index));
    mark_placed_by_script(*child);
    pennon_display::insert_at_index(ctx, receiver, *child, at_index);
    return child;
}

ApiResult<bool> contains(const DisplayObject& receiver, MaybeObject child) {
    if (!child) return std::unexpected(error_2007("child"));
    if (!receiver.is_container()) return false;
    // Climbs from the child instead of searching the subtree, so the cost is the child's depth.
    // The climb starts at the child itself, which makes a container contain itself.
    for (MaybeObject cur = child; cur; cur = cur->base().parent)
        if (*cur == receiver) return true;
    return false;
}

ApiResult<MaybeObject> get_child_at(const DisplayObject& receiver, std::int32_t index) {
    if (!receiver.is_container()) return MaybeObject{};
    if (index < 0 || static_cast<std::size_t>(index) >= count(receiver)) return std::unexpected(error_2006());
    return at(receiver, static_cast<std::size_t>(index));
}

MaybeObject get_child_by_name(const DisplayObject& receiver, pennon_wstr::WStr name) {
    if (!receiver.is_container()) return std::nullopt;
    return pennon_display::child_by_name(receiver, name, true);
}

ApiResult<std::int32_t> get_child_index(const DisplayObject& receiver, MaybeObject child) {
    if (!child) return std::unexpected(error_2007("child"));
    auto i = index_of(receiver, *child);
    if (!i) return std::unexpected(error_2025());
    return static_cast<std::int32_t>(*i);
}

ApiResult<DisplayObject> remove_child(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child) {
    if (!child) return std::unexpected(error_2007("child"));
    // remove_one follows the child's own parent link, so this test is what ties the removal to the
    // receiver; without it a child of another container would be taken out of that one.
    if (!index_of(receiver, *child)) return std::unexpected(error_2025());
    PENNON_TRY_VOID(remove_one(ctx, *child));
    return *child;
}

ApiResult<MaybeObject> remove_child_at(UpdateContext& ctx, const DisplayObject& receiver, std::int32_t index) {
    if (!receiver.is_container()) return MaybeObject{};
    // The sign is tested before the cast, and at covers an index past the end, so both come out as
    // #2006.
    auto child = index >= 0 ? at(receiver, static_cast<std::size_t>(index)) : std::nullopt;
    if (!child) return std::unexpected(error_2006());
    PENNON_TRY_VOID(remove_one(ctx, *child));
    return child;
}

ApiResult<void> remove_children(UpdateContext& ctx, const DisplayObject& receiver, std::int32_t begin,
                                std::int32_t end) {
    if (!receiver.is_container()) return {};
    const auto n = static_cast<std::int64_t>(count(receiver));
    // A begin outside the list is tolerated only with kRemoveToEnd. With three children, (0, 2)
    // removes all of them, (0, 3) fails, and (5, kRemoveToEnd) passes but removes nothing.
    if ((begin >= n || begin < 0) && end != kRemoveToEnd) return std::unexpected(error_2006());
    if ((end >= n && end != kRemoveToEnd) || end < 0) return std::unexpected(error_2006());
    if (begin > end) return std::unexpected(error_2006());
    // Reached with a negative begin only when end is kRemoveToEnd, since the first check refuses
    // the other cases.
    if (begin < 0) return {};
    // The children are collected before the first removal, because taking one out shifts the
    // indices of those after it.
    std::vector<DisplayObject> picked;
    const auto list = container_of(receiver)->render_list();
    const std::int64_t last = end == kRemoveToEnd ? n - 1 : end;
    for (std::int64_t i = begin; i <= last && i < n; ++i) picked.push_back((*list)[static_cast<std::size_t>(i)]);
    // A refusal ends the loop; children removed before it stay removed.
    for (const auto& child : picked)
        if (auto ok = remove_one(ctx, child); !ok) return ok;
    return {};
}

ApiResult<void> set_child_index(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject child,
                                std::int32_t index) {
    if (!child) return std::unexpected(error_2007("child"));
    // Membership is judged by the child's parent link here, not by its place in the render list.
    if (!child->base().parent || !(*child->base().parent == receiver)) return std::unexpected(error_2025());
    auto at_index = static_cast<std::uint32_t>(index);
    if (auto ok = validate_add_operation(ctx, receiver, *child, at_index); !ok) return ok;
    mark_placed_by_script(*child);
    pennon_display::insert_at_index(ctx, receiver, *child, at_index);
    return {};
}

ApiResult<void> swap_children(UpdateContext& ctx, const DisplayObject& receiver, MaybeObject first,
                              MaybeObject second) {
    if (!first) return std::unexpected(error_2007("child"));
    if (!receiver.is_container()) return {};
    // The order of checks decides the error: a first child from elsewhere gives #2025 even when
    // the second is null.
    auto a = index_of(receiver, *first);
    if (!a) return std::unexpected(error_2025());
    if (!second) return std::unexpected(error_2007("child"));
    auto b = index_of(receiver, *second);
    if (!b) return std::unexpected(error_2025());
    mark_placed_by_script(*first);
    mark_placed_by_script(*second);
    // Swapping a child with itself succeeds and still marks it as placed by script, but leaves the
    // list alone.
    if (*a != *b) pennon_display::swap_at_index(ctx, receiver, *a, *b);
    return {};
}

ApiResult<void> swap_children_at(UpdateContext& ctx, const DisplayObject& receiver, std::int32_t a, std::int32_t b) {
    if (!receiver.is_container()) return {};
    const auto n = static_cast<std::int64_t>(count(receiver));
    // Both indices are checked before either child is marked, which also makes the two
    // dereferences of at below valid.
    if (a < 0 || a >= n || b < 0 || b >= n) return std::unexpected(error_2006());
    mark_placed_by_script(*at(receiver, static_cast<std::size_t>(a)));
    mark_placed_by_script(*at(receiver, static_cast<std::size_t>(b)));
    if (a != b) pennon_display::swap_at_index(ctx, receiver, static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    return {};
}

void stop_all_movie_clips(UpdateContext& ctx, const DisplayObject& receiver) {
    // An explicit stack: scripts can nest containers without limit.
    std::vector<DisplayObject> stack{receiver};
    while (!stack.empty()) {
        DisplayObject o = stack.back();
        stack.pop_back();
        if (!o.is_container()) continue;
        if (o.kind() == Kind::MovieClip && pennon_timeline::clip_data(o)) pennon_timeline::stop(ctx, o);
        // Pushed last to first so that the first child is popped next, and its whole subtree is
        // visited before its sibling.
        const auto list = container_of(o)->render_list();
        for (auto it = list->rbegin(); it != list->rend(); ++it) stack.push_back(*it);
    }
}

ApiResult<std::vector<DisplayObject>> objects_under_point(UpdateContext& ctx, const DisplayObject& receiver,
                                                          const std::optional<PixelPoint>& point) {
    if (!point) return std::unexpected(error_2007("point"));
    // Hit tests work in twips, twenty to a pixel, so the pixel point (10, 5) is tested as (200,
    // 100).
    const pennon_display::Point stage_point{swf::Twips{pixels_to_twips(point->x)},
                                            swf::Twips{pixels_to_twips(point->y)}};
    std::vector<DisplayObject> out;
    std::vector<DisplayObject> stack{receiver};
    while (!stack.empty()) {
        DisplayObject o = stack.back();
        stack.pop_back();
        const bool avm1_leaf = (o.kind() == Kind::EditText || o.kind() == Kind::Video) && o.base().avm1_object;
        if (avm1_leaf) continue;
        // The receiver and AVM1 buttons are not reported themselves, yet their children are still
        // pushed below. Each object is tested without its children, which get their own turn from
        // the stack.
        if (!(o == receiver) && o.kind() != Kind::Avm1Button &&
            pennon_display::hit_test_shape(ctx, o, stage_point,
                                           pennon_display::hit::SKIP_MASK | pennon_display::hit::SKIP_INVISIBLE |
                                               pennon_display::hit::SKIP_CHILDREN))
            out.push_back(o);
        if (!o.is_container()) continue;
        const auto list = container_of(o)->render_list();
        for (auto it = list->rbegin(); it != list->rend(); ++it) stack.push_back(*it);
    }
    return out;
}

std::optional<bool> tab_children(UpdateContext& ctx, const DisplayObject& receiver) {
    if (!receiver.is_container()) return std::nullopt;
    const auto* cc = container_of(receiver);
    if (cc->is_action_script_3) return cc->tab_children;
    if (receiver.kind() == Kind::MovieClip) return pennon_timeline::is_tab_children_avm1(ctx, receiver);
    return true;
}

void set_tab_children(UpdateContext& ctx, const DisplayObject& receiver, bool value) {
    if (!receiver.is_container()) return;
    if (container_of(receiver)->is_action_script_3) {
        pennon_display::container_write(ctx.mc, receiver).tab_children = value;
        return;
    }
    // Outside ActionScript 3 the value is stored as a property of the clip's script object; with
    // no such object the write does nothing.
    if (auto obj = receiver.base().avm1_object) ctx.avm1.define_value(ctx, obj, "tabChildren", value);
}

bool mouse_children(const DisplayObject& receiver) {
    return receiver.is_container() && container_of(receiver)->mouse_children;
}

// Writes the container's own field whatever its script version, unlike set_tab_children.
void set_mouse_children(UpdateContext& ctx, const DisplayObject& receiver, bool value) {
    if (receiver.is_container()) pennon_display::container_write(ctx.mc, receiver).mouse_children = value;
}

}  // namespace pennon_core::avm2::flash::display

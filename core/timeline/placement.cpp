// PlaceObject and RemoveObject: queued per depth on ActionScript 3 timelines,
// carried out at once otherwise; placing a child runs its first frame.
#include <fmt/core.h>

#include "base/log.hpp"
#include "core/backend/log.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/scripting/swf_str_decode.hpp"
#include "core/timeline/character_swap.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/growth_gate.hpp"
#include "core/timeline/library_access.hpp"
#include "gc/arena.hpp"

#include "base/try.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kPlacementTarget = "pennon_timeline::place";

// First frames run inside placements; a sprite that places itself (or a
// pair that place each other) would otherwise never come back.
thread_local std::uint32_t nesting = 0;

struct Nest {
    Nest() { ++nesting; }
    ~Nest() { --nesting; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
};

TagError invalid_place() { return TagError::invalid_swf(swf::Error::invalid_data("Invalid PlaceObject type")); }

std::expected<std::int32_t, TagError> read_remove_depth(swf::read::Reader& r, std::uint8_t version) {
    auto rec = PENNON_TRY(r.read_remove_object(version));
    return static_cast<std::int32_t>(rec.depth);
}

QueuedTagMap& queue_of(const DisplayObject& clip) {
    auto& d = clip_data_mut(clip);
    if (!d.queued_tags) d.queued_tags.emplace();
    return *d.queued_tags;
}

pennon_wstr::WString decode_name(const DisplayObject& clip, swf::SwfStr name) {
    auto decoded = pennon_core::decode_swf_str(name.bytes(), clip.base().movie->encoding);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&decoded)) return pennon_wstr::WString::from_wstr(*w);
    return std::get<pennon_wstr::WString>(std::move(decoded));
}

// Clips placed under an ancestor of the same character. Authoring tools
// never nest a sprite in itself; a file that places itself at two depths
// doubles its clips at every level, and again at every frame as each new
// clip's timeline runs, so such repeats have a budget for each frame the stage
// runs (the gotos between frames share it). Without a stage the budget lasts
// one outermost placement.
thread_local std::uint32_t stageless_repeats = 0;
constexpr std::uint32_t kMaxRepeats = 4 * kMaxFirstFrameNesting;

// A copy of a running clip under a symbol class is that clip's whole
// timeline, scripts and all, again: one that places (or whose scripts make
// clips placing) the copy multiplies a whole movie at every level, through
// clips made by scripts that have no ancestors yet to be counted as repeats.
// Content places such a copy a few times (a timeline bound to a class by its
// id); past this many placements of one copy, no more are made.
constexpr std::uint32_t kMaxCopyPlacements = 8;

// Counts a placement of the child, when it is such a copy: false past the bound.
bool copy_admitted(const DisplayObject& child) {
    const ClipData* d = child.kind() == Kind::MovieClip ? clip_data(child) : nullptr;
    if (!d || !d->shared->copy_placements) return true;
    auto& placements = *d->shared->copy_placements;
    if (placements >= kMaxCopyPlacements) return false;
    ++placements;
    return true;
}

bool repeats_an_ancestor(const DisplayObject& clip, std::uint16_t id) {
    const void* movie = clip.base().movie.operator->();
    for (std::optional<DisplayObject> o = clip; o; o = o->base().parent)
        if (character_id(*o) == id && o->base().movie.operator->() == movie) return true;
    return false;
}

// Counts one more repeat; false once this frame's budget is spent.
bool repeat_admitted(UpdateContext& ctx) {
    auto stage = pennon_display::stage_record(ctx);
    auto& n = stage ? stage.write(ctx.mc).ancestor_repeats : stageless_repeats;
    if (n >= kMaxRepeats) return false;
    ++n;
    return true;
}

}  // namespace

std::uint32_t first_frame_nesting() noexcept { return nesting; }

std::expected<swf::types::PlaceObject, TagError> read_place(swf::read::Reader& r, std::uint8_t version) {
    auto rec = PENNON_TRY(version == 1 ? r.read_place_object() : r.read_place_object_2_or_3(version));
    if (rec.action.kind == swf::types::PlaceObjectAction::Kind::None) return std::unexpected(invalid_place());
    return rec;
}

TagResult queue_place_object(const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version,
                             std::uint64_t tag_start) {
    auto rec = PENNON_TRY(read_place(r, version));
    QueuedTag tag{{QueuedTagAction::Kind::Place, version}, tag_start};
    queue_of(clip)[static_cast<std::int32_t>(rec.depth)].queue_add(tag);
    return {};
}

TagResult queue_remove_object(const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version,
                              std::uint64_t tag_start) {
    auto depth = PENNON_TRY(read_remove_depth(r, version));
    QueuedTag tag{{QueuedTagAction::Kind::Remove, version}, tag_start};
    queue_of(clip)[depth].queue_remove(tag);
    return {};
}

TagResult place_object(UpdateContext& ctx, const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version) {
    auto rec = PENNON_TRY(read_place(r, version));
    const auto& place = rec;
    auto depth = static_cast<std::int32_t>(place.depth);
    using K = swf::types::PlaceObjectAction::Kind;
    switch (place.action.kind) {
        case K::Place: instantiate_child(ctx, clip, place.action.id, depth, place); break;
        case K::Modify:
            if (auto child = pennon_display::container_of(clip)->child_at_depth(depth))
                pennon_display::apply_place_object(ctx, *child, place);
            break;
        case K::Replace:
            if (auto child = pennon_display::container_of(clip)->child_at_depth(depth)) {
                // Shapes take the new character; Smooth Motion's record of the
                // old picture joins with the interpolation.
                const auto before = SwapBefore::of(*child);
                swap_character(ctx, clip, *child, place.action.id);
                pennon_display::apply_place_object(ctx, *child, place);
                if (before.slides(*child)) child->base_mut().interpolation_source.reset();
                child->base_mut().place_frame = clip_data(clip)->current_frame;
            }
            break;
        case K::None: return std::unexpected(invalid_place());
    }
    return {};
}

std::optional<DisplayObject> remove_at_depth(UpdateContext& ctx, const DisplayObject& clip, std::int32_t depth) {
    auto child = pennon_display::container_of(clip)->child_at_depth(depth);
    if (!child) return std::nullopt;
    if (child->base().has(pennon_display::flag::PLACED_BY_SCRIPT)) {
        pennon_display::remove_child_from_depth_list(ctx, clip, *child);
        return child;
    }
    if (is_as3(clip)) child->base_mut().flags |= pennon_display::flag::TIMELINE_REMOVED;
    if (child->kind() == Kind::MovieClip) clip.base_mut().timeline_jumped = true;
    pennon_display::remove_child(ctx, clip, *child);
    return child;
}

TagResult remove_object(UpdateContext& ctx, const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version) {
    auto depth = PENNON_TRY(read_remove_depth(r, version));
    remove_at_depth(ctx, clip, depth);
    return {};
}

std::optional<DisplayObject> instantiate_child(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t id,
                                               std::int32_t depth, const swf::types::PlaceObject& place) {
    const auto* container = pennon_display::container_of(clip);
    if (nesting == 0) stageless_repeats = 0;
    bool too_deep = nesting >= kMaxFirstFrameNesting ||
                    pennon_core::stack_guard::below_soft_line(pennon_core::stack_guard::position()) ||
                    (repeats_an_ancestor(clip, id) && !repeat_admitted(ctx));
    if (container->child_at_depth(depth) || too_deep) {
        ctx.log.avm_warning(fmt::format("Failed to place object at depth {}.", depth));
        return std::nullopt;
    }
    if (!timeline_may_make(clip, "placements")) return std::nullopt;
    auto child = instantiate_by_id(ctx, clip, id);
    if (!child) {
        PENNON_ERROR(kPlacementTarget, "Unable to instantiate display node id {}", id);
        return std::nullopt;
    }
    // Read from the child, so that other placements pay no second lookup.
    if (!copy_admitted(*child)) {
        ctx.log.avm_warning(fmt::format("Failed to place object at depth {}.", depth));
        return std::nullopt;
    }
    auto displaced = container->child_at_depth(depth);
    pennon_display::replace_at_depth(ctx, clip, *child, depth);
    auto& b = child->base_mut();
    b.flags |= pennon_display::flag::INSTANTIATED_BY_TIMELINE;
    b.depth = depth;
    pennon_display::set_parent(ctx, *child, clip);
    child->base_mut().place_frame = clip_data(clip)->current_frame;
    // The base flag for placement under a parent without an AS3 object.
    child->base_mut().set(kPlacedWithoutParentObject, !pennon_display::avm2_object(clip));
    pennon_display::apply_place_object(ctx, *child, place);
    if (place.name) {
        auto name = decode_name(clip, *place.name);
        child->base_write(ctx.mc).name = pennon_common::avm_string::AvmString::make(ctx.mc, std::move(name));
        pennon_display::note_child_renamed();
        child->base_mut().flags |= pennon_display::flag::HAS_EXPLICIT_NAME;
    }
    if (place.clip_depth) child->base_mut().clip_depth = *place.clip_depth;
    if (child->kind() == Kind::MovieClip && place.clip_actions) build_clip_event_handlers(*child, *place.clip_actions);
    Nest nest;
    pennon_display::post_instantiation(ctx, *child, pennon_display::Instantiator::Timeline);
    pennon_display::enter_frame(ctx, *child);
    if (child->kind() == Kind::MovieClip && !is_as3(clip)) run_frame_avm1(ctx, *child);
    if (displaced) {
        if (pennon_display::avm2_object(*displaced))
            pennon_display::dispatch_display_event(ctx, *displaced, pennon_display::DisplayEvent::Removed);
        if (pennon_display::is_on_stage(*displaced)) pennon_display::dispatch_removed_from_stage_event(ctx, *displaced);
    }
    return child;
}

}  // namespace pennon_timeline

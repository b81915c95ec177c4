/*
 * Moves a clip to another frame by replaying its tag stream without playing the frames between.
 * The entry points settle the play state, park gotos asked from inside a frame script, and hand a
 * real change of frame to one walk. The walk goes on from the current position, or from the first
 * tag for a rewind, and folds the placements it meets into one pending command per depth. A rewind
 * then takes away children the rebuilt frame would not hold. The commands are applied in tag order
 * around a run of the target frame, so the clip's frame number and stream offset must be wound
 * back just before that run.
 */
#include "core/timeline/goto.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <unordered_map>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/held_clips.hpp"
#include "core/display/shape_object.hpp"
#include "core/display/static_text.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/as3_defaults.hpp"
#include "core/timeline/character_swap.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/qe_stick_game.hpp"
#include "core/timeline/redefinition.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kGotoTarget = "pennon_timeline::goto";
// An AVM1 rewind leaves children at this depth or above alone, morph shapes excepted.
constexpr std::int32_t kScriptDepthStart = 16384;
// Index of the lane in the player's action queue whose length is measured around a rewind's
// removals.
constexpr std::size_t kNormalLane = 2;

using PlaceKind = swf::types::PlaceObjectAction::Kind;

// The pending command of one depth. frame is where its last action other than Modify was read;
// index, tag_start and version stay those of the tag that opened the command, because merging
// leaves them alone.
struct GotoPlaceObject {
    swf::types::PlaceObject place_object;
    std::uint16_t frame = 0;
    std::uint64_t index = 0;
    std::uint64_t tag_start = 0;
    std::uint8_t version = 1;
};

// A rewind may reuse a child that later frames have changed, so fields the Place tag leaves out
// must become explicit defaults. Without this, a child moved in frame 5 would keep that position
// after a rewind to frame 1 whose tag carries no matrix.
void fill_rewind_defaults(swf::types::PlaceObject& p) {
    if (!p.matrix) p.matrix = swf::types::Matrix::identity();
    if (!p.color_transform) p.color_transform = swf::types::ColorTransform::identity();
    if (!p.ratio) p.ratio = 0;
    if (!p.blend_mode) p.blend_mode = swf::types::BlendMode::Normal;
    if (!p.is_bitmap_cached) p.is_bitmap_cached = false;
    if (!p.background_color) p.background_color = swf::types::Color{0, 0, 0, 0};
    if (!p.filters) p.filters.emplace();
}

// A later tag of the same depth: its action (unless Modify) and the fields it carries.
void merge(GotoPlaceObject& into, GotoPlaceObject&& next) {
    auto& a = into.place_object;
    auto& b = next.place_object;
    // A Modify leaves the frame as it was. Placed in frame 2 and modified in frame 6, a child
    // yields one command of frame 2 that already carries frame 6's values.
    if (b.action.kind != PlaceKind::Modify) {
        a.action = b.action;
        into.frame = next.frame;
    }
    if (b.matrix) a.matrix = b.matrix;
    if (b.color_transform) a.color_transform = b.color_transform;
    if (b.ratio) a.ratio = b.ratio;
    if (b.blend_mode) a.blend_mode = b.blend_mode;
    if (b.is_bitmap_cached) a.is_bitmap_cached = b.is_bitmap_cached;
    if (b.is_visible) a.is_visible = b.is_visible;
    if (b.background_color) a.background_color = b.background_color;
    if (b.filters) a.filters = std::move(b.filters);
}

std::string place_debug(const swf::types::PlaceObject& p) {
    const char* kind = p.action.kind == PlaceKind::Place     ? "Place"
                       : p.action.kind == PlaceKind::Modify  ? "Modify"
                       : p.action.kind == PlaceKind::Replace ? "Replace"
                                                             : "None";
    return fmt::format("PlaceObject {{ version: {}, action: {}({}), depth: {} }}", p.version, kind, p.action.id,
                       p.depth);
}

// The tag's scale and skew terms are 16.16 fixed point, so a raw 98304 compares as 1.5; the
// translations share a unit and compare directly. The test is exact, with no tolerance.
bool same_matrix(const pennon_render::Matrix& m, const swf::types::Matrix& s) {
    return m.a == static_cast<float>(s.a.get()) / 65536.0f && m.b == static_cast<float>(s.b.get()) / 65536.0f &&
           m.c == static_cast<float>(s.c.get()) / 65536.0f && m.d == static_cast<float>(s.d.get()) / 65536.0f &&
           m.tx == s.tx && m.ty == s.ty;
}

// Whether a rewind keeps the child the command at its depth would place.
bool command_keeps(const DisplayObject& child, const swf::types::PlaceObject& p) {
    const auto& b = child.base();
    // A field missing from the command puts no demand on the child, so it counts as a match.
    bool ratio_ok = !p.ratio || *p.ratio == b.ratio;
    bool clip_depth_ok = !p.clip_depth || *p.clip_depth == b.clip_depth;
    // A command left as a bare Modify names no character and therefore matches none.
    auto same_character = [&] {
        if (p.action.kind != PlaceKind::Place && p.action.kind != PlaceKind::Replace) return false;
        auto id = character_id(child);
        return id && *id == p.action.id;
    };
    switch (child.kind()) {
        case Kind::Bitmap:
        case Kind::Avm1Button:
        case Kind::Avm2Button:
        case Kind::EditText:
        case Kind::Video: return same_character() && ratio_ok && clip_depth_ok;
        // For these kinds the character is not compared: a movie clip stays even when the command
        // names another id, and the command's fields are then applied to it.
        case Kind::MovieClip:
        case Kind::Stage:
        case Kind::TextLine:
        case Kind::LoaderDisplay: return ratio_ok;
        // These also compare colour and matrix, so a shape whose transform differs from the
        // command is removed and built afresh instead of being adjusted in place.
        case Kind::Graphic:
        case Kind::MorphShape:
        case Kind::Text:
            return same_character() && ratio_ok && clip_depth_ok &&
                   (!p.color_transform || *p.color_transform == b.color_transform) &&
                   (!p.matrix || same_matrix(b.matrix, *p.matrix));
    }
    return false;
}

bool rewind_takes(const DisplayObject& clip, const DisplayObject& child, std::uint16_t target,
                  const std::unordered_map<std::int32_t, const GotoPlaceObject*>& by_depth) {
    namespace flag = pennon_display::flag;
    const auto& b = child.base();
    if (b.has(flag::AVM1_PENDING_REMOVAL)) return false;
    // On ActionScript 3 timelines a child placed at or before the target frame stays, unless a
    // script placed it or it is a morph shape. Going back to frame 5, a child placed in frame 8 is
    // a candidate and one placed in frame 3 is not.
    bool candidate = is_as3(clip)
                         ? child.kind() == Kind::MorphShape || b.has(flag::PLACED_BY_SCRIPT) || b.place_frame > target
                         : b.depth < kScriptDepthStart || child.kind() == Kind::MorphShape;
    if (!candidate) return false;
    auto it = by_depth.find(b.depth);
    // No pending command means the replayed tags leave this depth empty.
    if (it == by_depth.end()) return true;
    // A script-created AVM1 child in the timeline's depth range gives way to the timeline's own
    // child, even if the two would match.
    if (!b.is_action_script_3() && b.has(flag::AVM1_SCRIPT_CREATED) && b.depth < kScriptDepthStart) return true;
    return !command_keeps(child, it->second->place_object);
}

// A copy of a shape, morph shape or static text child taken before a goto changes it in place.
void keep_held_content(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child) {
    std::optional<DisplayObject> copy;
    switch (child.kind()) {
        case Kind::Graphic: copy = pennon_display::instantiate_graphic(ctx.mc, child); break;
        case Kind::Text: copy = pennon_display::instantiate_text(ctx.mc, child); break;
        case Kind::MorphShape:
            copy = instantiate_morph_shape(ctx.mc, child);
            // The ratio is set on the copy explicitly, so that it shows the same stage of the
            // morph as the child does now.
            set_morph_ratio(*copy, child.base().ratio);
            break;
        default: return;
    }
    pennon_display::keep_old_content(ctx, clip, child, *copy);
}

void apply_command(UpdateContext& ctx, const DisplayObject& clip, const GotoPlaceObject& cmd, bool rewind,
                   bool is_implicit) {
    const auto& p = cmd.place_object;
    auto depth = static_cast<std::int32_t>(p.depth);
    auto child = pennon_display::container_of(clip)->child_at_depth(depth);
    // Here the child is not built now: the tag's position is queued under its depth to be read
    // again later, and the ancestors are flagged so that the enter step reaches this clip.
    if (is_as3(clip) && is_implicit && !child) {
        auto& d = clip_data_mut(clip);
        if (!d.queued_tags) d.queued_tags.emplace();
        (*d.queued_tags)[depth].queue_add(QueuedTag{{QueuedTagAction::Kind::Place, cmd.version}, cmd.tag_start});
        pennon_display::set_flag_upwards(clip, pennon_display::flag::HAS_ENTER_WORK);
        return;
    }
    if (child) {
        // A held clip keeps drawing the child as it is until the next frame.
        if (clip.base().has(pennon_display::flag::HELD_CLIP)) keep_held_content(ctx, clip, *child);
        // In a rewind, a child still at this depth has passed the removal test, so even a Place or
        // Replace only updates its fields.
        if (rewind || p.action.kind == PlaceKind::Modify) {
            pennon_display::apply_place_object(ctx, *child, p);
        } else if (p.action.kind == PlaceKind::Place) {
            instantiate_child(ctx, clip, p.action.id, depth, p);  // refused: the depth is taken
        } else {
            // The old state has to be captured before the swap, since slides() compares it with
            // the child afterwards to decide whether the interpolation source is dropped.
            const auto before = SwapBefore::of(*child);
            swap_character(ctx, clip, *child, p.action.id);
            pennon_display::apply_place_object(ctx, *child, p);
            if (before.slides(*child)) child->base_mut().interpolation_source.reset();
            child->base_mut().place_frame = cmd.frame;
        }
        return;
    }
    if (p.action.kind == PlaceKind::Place || p.action.kind == PlaceKind::Replace) {
        // The frame recorded is the one the tag was read in. The clip's own frame number may
        // already be further on, and a later rewind compares place_frame with its target.
        if (auto made = instantiate_child(ctx, clip, p.action.id, depth, p)) made->base_mut().place_frame = cmd.frame;
        return;
    }
    // A Modify with nothing at its depth has no character to build from, so it is logged and
    // dropped.
    PENNON_ERROR(kGotoTarget, "Unexpected PlaceObject during goto: {}", place_debug(p));
}

}  // namespace

void goto_frame(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool play) {
    if (clip.base().has(pennon_display::flag::TIMELINE_REMOVED)) return;
    pennon_display::set_flag_upwards(clip, pennon_display::flag::FRAME_WORK);
    frame = std::max<std::uint16_t>(frame, 1);
    qe::note_goto(ctx, clip, frame, play);
    auto& d = clip_data_mut(clip);
    // Inside a frame script the jump is put off instead of replacing children under the running
    // script. Below version 10, a goto to the current frame is not put off and goes on to the code
    // below.
    if (d.has(clip_flag::IN_FRAME_SCRIPT) && (clip.base().swf_version() >= 10 || frame != d.current_frame)) {
        // There is a single slot, so the last goto of a script wins. The play state travels with
        // it and is not changed yet.
        d.pending_goto = PendingGoto{frame, play ? GotoPlay::Play : GotoPlay::Stop};
        pennon_display::break_frame_quiet(clip);
        // Version 9 and lower run the target frame's script in this frame-script phase.
        if (clip.base().swf_version() <= 9 && has_frame_script(clip, frame))
            pennon_display::queue_frame_script(ctx, clip);
        return;
    }
    // Between frames the clip is drawn as the last frame left it until the next one.
    pennon_display::hold_clip(ctx, clip);
    if (play) {
        set_playing(clip, true);
        if (is_as3(clip)) pennon_display::set_flag_upwards(clip, pennon_display::flag::HAS_ENTER_WORK);
    } else {
        stop(ctx, clip);
    }
    // The frame is already current in the other case: an AVM1 clip has then changed just its play
    // state, while an ActionScript 3 clip still runs the inner frame phases.
    if (frame != clip_data(clip)->current_frame) {
        run_goto(ctx, clip, frame, false);
    } else if (is_as3(clip)) {
        clip_data_mut(clip).pending_goto.reset();
        pennon_display::run_inner_goto_frame(ctx, {}, clip);
    }
}

void next_frame(UpdateContext& ctx, const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    std::uint16_t total = d.shared->total_frames;
    // On the last frame an ActionScript 3 clip still performs a goto, to that same frame: at 10 of
    // 10, next is 11 and is capped to 10. An AVM1 clip just stops.
    if (d.current_frame < total || is_as3(clip)) {
        // Adding one to 0xFFFF would wrap to frame 0.
        std::uint16_t next =
            d.current_frame == 0xFFFF ? d.current_frame : static_cast<std::uint16_t>(d.current_frame + 1);
        goto_frame(ctx, clip, std::min<std::uint16_t>(next, std::max<std::uint16_t>(total, 1)), false);
    } else {
        stop(ctx, clip);
    }
}

void prev_frame(UpdateContext& ctx, const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    if (d.current_frame > 1) {
        goto_frame(ctx, clip, static_cast<std::uint16_t>(d.current_frame - 1), false);
    } else if (!is_as3(clip)) {
        stop(ctx, clip);
    } else if (!d.has(clip_flag::IN_FRAME_SCRIPT)) {
        goto_frame(ctx, clip, 1, false);
    }
}

void run_goto(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool is_implicit) {
    namespace flag = pennon_display::flag;
    pennon_display::set_flag_upwards(clip, flag::FRAME_WORK);
    auto& d = clip_data_mut(clip);
    // The walk keeps its own handle on the definition and the movie data.
    auto shared = d.shared;
    const std::uint16_t start = d.current_frame;
    // Noted before the walk moves the clip, for use when the target cannot be reached. The range
    // test must come before the lookup, as the due frame may lie past the registered scripts.
    bool script_pending = is_as3(clip) && d.last_script_frame != d.due_script_frame &&
                          d.due_script_frame < d.frame_scripts.size() && d.frame_scripts[d.due_script_frame];
    clip.base_mut().flags &= ~flag::SKIP_NEXT_ENTER_FRAME;
    stop_stream_sound(ctx, clip);
    const bool forward = frame > d.current_frame;
    // A target equal to the current frame also counts as a rewind and replays from the first tag.
    if (!forward) {
        d.next_frame_offset = 0;
        d.current_frame = 0;
    }
    // Tags queued while the flag was set are dropped, since this walk collects placements anew.
    // The flag is set after the test, so what an implicit goto queues further down survives until
    // a later goto finds it.
    if (d.has(clip_flag::LOOP_PENDING)) d.queued_tags.reset();
    if (is_implicit) d.set(clip_flag::LOOP_PENDING, true);

    // A target that is not loaded yet takes the clip as far as the loaded frames go.
    const std::uint16_t limit = std::min(frame, shared->frames_loaded());
    const auto& swf = shared->swf;
    auto stream = swf.data();
    // The offset is capped because a subspan starting past the end of the data would be undefined.
    swf::read::Reader r(stream.subspan(std::min<std::uint64_t>(d.next_frame_offset, stream.size())), swf.swf_version);
    auto offset_of = [&](const swf::read::Reader& x) {
        return static_cast<std::uint64_t>(x.as_slice().data() - stream.data());
    };

    std::vector<GotoPlaceObject> commands;
    std::vector<DisplayObject> removed;
    std::uint64_t sequence = 0;
    // Kept at the start of the frame being walked, so the target frame can be run again from its
    // first tag.
    std::uint64_t frame_start = offset_of(r);
    while (clip_data(clip)->current_frame < limit && !r.empty()) {
        auto& cur = clip_data_mut(clip);
        cur.current_frame = static_cast<std::uint16_t>(cur.current_frame + 1);
        const std::uint16_t walked = cur.current_frame;
        frame_start = offset_of(r);
        auto place = [&](swf::read::Reader& body, std::uint8_t version) -> swf::tag_utils::HandlerResult {
            // Merging keeps the older number, while a depth removed and placed again gets a new
            // one and so moves later in the order.
            ++sequence;
            std::uint64_t tag_start = offset_of(body);
            auto rec = PENNON_TRY(read_place(body, version));
            GotoPlaceObject cmd{std::move(rec), walked, sequence, tag_start, version};
            if (!forward && cmd.place_object.action.kind == PlaceKind::Place) fill_rewind_defaults(cmd.place_object);
            auto it = std::find_if(commands.begin(), commands.end(), [&](const GotoPlaceObject& c) {
                return c.place_object.depth == cmd.place_object.depth;
            });
            if (it != commands.end()) merge(*it, std::move(cmd));
            else commands.push_back(std::move(cmd));
            return swf::tag_utils::ControlFlow::Continue;
        };
        auto remove = [&](swf::read::Reader& body, std::uint8_t version) -> swf::tag_utils::HandlerResult {
            auto rec = PENNON_TRY(body.read_remove_object(version));
            auto it = std::find_if(commands.begin(), commands.end(),
                                   [&](const GotoPlaceObject& c) { return c.place_object.depth == rec.depth; });
            // Filling the gap with the last command is cheap but disturbs the order, which the
            // sort by index restores later.
            if (it != commands.end()) {
                *it = std::move(commands.back());
                commands.pop_back();
            }
            // Going forward, the live child has to leave now, or a later Place at this depth would
            // find it taken. A rewind compares the children with the finished commands instead.
            if (forward) {
                // The child leaves while the clip still reads its starting frame.
                clip_data_mut(clip).current_frame = start;
                if (auto gone = remove_at_depth(ctx, clip, static_cast<std::int32_t>(rec.depth)))
                    removed.push_back(*gone);
                clip_data_mut(clip).current_frame = walked;
            }
            return swf::tag_utils::ControlFlow::Continue;
        };
        auto walk = swf::tag_utils::decode_tags(
            r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) -> swf::tag_utils::HandlerResult {
                switch (code) {
                    case swf::TagCode::ShowFrame: return swf::tag_utils::ControlFlow::Exit;
                    case swf::TagCode::PlaceObject: return place(body, 1);
                    case swf::TagCode::PlaceObject2: return place(body, 2);
                    case swf::TagCode::PlaceObject3: return place(body, 3);
                    case swf::TagCode::PlaceObject4: return place(body, 4);
                    case swf::TagCode::RemoveObject: return remove(body, 1);
                    case swf::TagCode::RemoveObject2: return remove(body, 2);
                    default: pass_definition_tag(ctx, clip, body, code); return swf::tag_utils::ControlFlow::Continue;
                }
            });
        // Frame numbers count from 1 and these records from 0, so walking frame 4 runs index 3.
        if (auto res = run_abc_and_symbol_tags(ctx, clip, static_cast<std::uint16_t>(walked - 1)); !res)
            PENNON_ERROR(kGotoTarget, "Error running abc/symbols in goto: {}", res.error());
        // A tag cut off by the end of the data ends the walk.
        if (walk && !*walk) break;
    }
    // False when the target is not loaded or the data ran out first.
    const bool hits = clip_data(clip)->current_frame == frame;

    // Unload actions of the rewind's removals run after the rebuilt frame's actions.
    std::size_t unload_first = 0;
    std::size_t unload_count = 0;
    if (!forward) {
        unload_first = ctx.root.actions.size(kNormalLane);
        std::unordered_map<std::int32_t, const GotoPlaceObject*> by_depth;
        // The map points into the command vector, so the commands must not be sorted or changed
        // until the removal test is over.
        for (const auto& c : commands) by_depth.emplace(static_cast<std::int32_t>(c.place_object.depth), &c);
        auto list = pennon_display::container_of(clip)->render_list();
        // Children are gathered first because removing them changes the list being read.
        std::vector<DisplayObject> taken;
        taken.reserve(16);
        for (const auto& child : *list)
            if (rewind_takes(clip, child, frame, by_depth)) taken.push_back(child);
        for (const auto& child : taken) {
            // A script-placed child gives up its depth but is not removed from the clip.
            if (child.base().has(flag::PLACED_BY_SCRIPT)) {
                pennon_display::remove_child_from_depth_list(ctx, clip, child);
                continue;
            }
            // Once flagged, the child ignores gotos of its own, including those asked while it is
            // being removed.
            if (is_as3(clip)) child.base_mut().flags |= flag::TIMELINE_REMOVED;
            if (child.kind() == Kind::MovieClip) clip.base_mut().timeline_jumped = true;
            pennon_display::remove_child(ctx, clip, child);
        }
        unload_count = ctx.root.actions.size(kNormalLane) - unload_first;
    }

    std::stable_sort(commands.begin(), commands.end(),
                     [](const GotoPlaceObject& a, const GotoPlaceObject& b) { return a.index < b.index; });
    // Placements from before the target go in first, so the children they make exist when the
    // target frame runs.
    for (const auto& c : commands)
        if (c.frame < frame) apply_command(ctx, clip, c, !forward, is_implicit);

    if (hits) {
        auto& dd = clip_data_mut(clip);
        // The clip is set one frame back, at the target's first tag, so the run lands on the
        // target. Going from 3 to 6, frames 4 to 6 are walked, then the number returns to 5 and
        // frame 6 runs. Display actions are off because the commands already hold its placements.
        dd.current_frame = static_cast<std::uint16_t>(frame - 1);
        dd.next_frame_offset = frame_start;
        run_frame_internal(ctx, clip, false, frame != start, is_as3(clip));
    } else {
        auto& dd = clip_data_mut(clip);
        // The clip rests at the last loaded frame, with its offset where the walk stopped, and a
        // script that was still due is moved to that frame.
        dd.current_frame = limit;
        dd.next_frame_offset = offset_of(r);
        if (script_pending) dd.due_script_frame = limit;
    }

    // What remains was placed in the target frame itself. If the target was not reached, nothing
    // is left for this pass.
    for (const auto& c : commands)
        if (c.frame >= frame) apply_command(ctx, clip, c, !forward, is_implicit);

    // With 3 actions queued before the removals and 2 added by them, the range starts at 3 with
    // length 2; it is moved behind whatever the rebuilt frame queued since.
    if (unload_count && !is_as3(clip)) ctx.root.actions.move_to_back(kNormalLane, unload_first, unload_count);
    // Scripts the walk ran may have asked a pass before the frame numbers settled.
    pennon_display::break_frame_quiet(clip);

    // The list holds children taken out by a forward walk and is empty after a rewind. An implicit
    // goto does not run these phases here.
    if (!is_implicit && is_as3(clip)) pennon_display::run_inner_goto_frame(ctx, removed, clip);
}

}  // namespace pennon_timeline

// One frame of a clip's timeline: the advance (wait, loop or stop at the
// end), the frame's tag pass, the queued removals, and the AS3 enter-frame
// step with its queued placements.
#include "core/timeline/frame_execution.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/frame/action_queue.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/clip_events.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/redefinition.hpp"
#include "core/timeline/timeline_sounds.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kFrameExecutionTarget = "pennon_timeline::frame";

// Stays at 65535 instead of wrapping to 0; run_frame_internal takes an unchanged number as a
// reason not to advance.
std::uint16_t saturating_next(std::uint16_t f) { return f == 0xFFFF ? f : static_cast<std::uint16_t>(f + 1); }

bool header_is_as3(const DisplayObject& clip) {
    return clip.base().movie->header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3);
}

// An offset past the end is cut to the data's length, giving an empty reader instead of a subspan
// out of range.
swf::read::Reader reader_at(const SwfSlice& swf, std::uint64_t offset) {
    auto data = swf.data();
    std::size_t at = std::min<std::uint64_t>(offset, data.size());
    return swf::read::Reader(data.subspan(at), swf.swf_version);
}

// The queue keeps a tag's kind, version and position, not its contents, so the body is read again
// from the stream here. A failure is logged and not returned, which lets the rest of the queue
// run.
void run_queued(UpdateContext& ctx, const DisplayObject& clip, std::int32_t, const QueuedTag& tag) {
    auto r = reader_at(clip_data(clip)->shared->swf, tag.tag_start);
    TagResult result = tag.tag_type.kind == QueuedTagAction::Kind::Place
                           ? place_object(ctx, clip, r, tag.tag_type.version)
                           : remove_object(ctx, clip, r, tag.tag_type.version);
    if (!result)
        PENNON_ERROR(kFrameExecutionTarget, "Error running queued tag: {}, got {}", debug_text(tag.tag_type),
                     result.error());
}

void drain_queued_removals(UpdateContext& ctx, const DisplayObject& clip) {
    auto& d = clip_data_mut(clip);
    if (!d.queued_tags) return;
    // Only removals are taken; queued placements wait for drain_queued_placements at the end of
    // enter_frame.
    for (const auto& [depth, tag] : drain_removes(*d.queued_tags)) run_queued(ctx, clip, depth, tag);
}

// The first colour set stays: later tags, and those of loaded movies, change nothing.
TagResult set_background_color(UpdateContext& ctx, swf::read::Reader& body) {
    auto c = PENNON_TRY(body.read_rgb());
    auto stage = pennon_display::stage_record(ctx);
    if (stage && !stage->background_color) stage.write(ctx.mc).background_color = swf::Color::rgb(c.r, c.g, c.b);
    return {};
}

void drain_queued_placements(UpdateContext& ctx, const DisplayObject& clip) {
    auto& d = clip_data_mut(clip);
    if (!d.queued_tags) return;
    for (const auto& [depth, tag] : drain_places(*d.queued_tags)) run_queued(ctx, clip, depth, tag);
}

}  // namespace

void ClipData::run_frame_avm1(UpdateContext& ctx, const DisplayObject& clip) {
    pennon_timeline::run_frame_avm1(ctx, clip);
}

// The first call for a clip sends Load and runs its first frame; later calls send EnterFrame and
// then advance. ActionScript 3 clips are left to enter_frame.
void run_frame_avm1(UpdateContext& ctx, const DisplayObject& clip) {
    if (is_as3(clip)) return;
    auto& d = clip_data_mut(clip);
    if (d.has(clip_flag::INITIALIZED)) {
        send_clip_event(ctx, clip, pennon_display::ClipEventKind::EnterFrame);
        // The flag is read after the event is sent, so a clip stopped during the event stays on
        // its frame.
        if (clip_data(clip)->has(clip_flag::PLAYING)) run_frame_internal(ctx, clip, true, true, false);
        return;
    }
    auto parent = clip.base().parent;
    // Loaders targeting a clip arrive with loading; only the stage's levels wait.
    bool load_now = !parent || parent->kind() != Kind::Stage;
    // Load comes before the first frame's tags for a clip inside another object or without a
    // parent, and after them for a direct child of the stage.
    if (load_now) send_clip_event(ctx, clip, pennon_display::ClipEventKind::Load);
    d.set(clip_flag::INITIALIZED, true);
    if (d.has(clip_flag::PLAYING)) run_frame_internal(ctx, clip, true, true, false);
    if (!load_now) send_clip_event(ctx, clip, pennon_display::ClipEventKind::Load);
}

// Advances the clip by one frame and runs that frame's tags. It can leave early, either because
// the next frame is not preloaded yet or because run_goto handles the loop to frame 1.
// `next_frame_offset` must point at the first tag of the frame to be run, and the closing steps
// move it on for the next call.
void run_frame_internal(UpdateContext& ctx, const DisplayObject& clip, bool run_display_actions, bool run_sounds,
                        bool is_as3_timeline) {
    auto& d = clip_data_mut(clip);
    // A shared pointer of its own keeps the definition and its tag bytes alive through the pass,
    // whatever happens to the clip.
    auto shared = d.shared;
    std::optional<std::uint16_t> new_frame;
    if (d.current_frame < shared->frames_loaded() || !shared->preload_done()) {
        std::uint16_t next = saturating_next(d.current_frame);
        // A frame can be entered only once preloading has moved beyond it. From frame 4 the next
        // is 5: with `preloading_frame` at 5 the clip waits unchanged, with 6 it goes on.
        if (next >= shared->preloading_frame || next == d.current_frame) return;
        // An ActionScript 3 clip keeps its old frame number until the tag pass is over; an AVM1
        // clip has the new one while its tags run.
        if (is_as3_timeline) new_frame = next;
        else d.current_frame = next;
    } else if (shared->preloading_frame >= 3 && shared->end_reached) {
        // By the test above, a `preloading_frame` of 3 means frame 2 can be entered, so there is
        // more than one frame to loop over.
        run_goto(ctx, clip, 1, true);
        return;
    } else {
        // A clip that cannot loop stops, but does not return: the pass below still runs from
        // `next_frame_offset`.
        set_playing(clip, false);
        stop_stream_sound(ctx, clip);
    }

    const auto& swf = shared->swf;
    auto stream = swf.data();
    auto r = reader_at(swf, d.next_frame_offset);
    bool as3_header = header_is_as3(clip);
    // Turns a reader's place into an offset in the movie's data by pointer difference, so it holds
    // only for readers over this same stream.
    auto offset_of = [&](const swf::read::Reader& body) -> std::uint64_t {
        return static_cast<std::uint64_t>(body.as_slice().data() - stream.data());
    };
    // AVM1 display tags act at once. ActionScript 3 ones are queued by offset, for the removals
    // below and the placements in enter_frame.
    auto display = [&](swf::read::Reader& body, std::uint8_t version, bool place) -> TagResult {
        if (!run_display_actions) return {};
        if (is_as3_timeline)
            return place ? queue_place_object(clip, body, version, offset_of(body))
                         : queue_remove_object(clip, body, version, offset_of(body));
        return place ? place_object(ctx, clip, body, version) : remove_object(ctx, clip, body, version);
    };
    const std::uint64_t frame_start = d.next_frame_offset;
    (void)swf::tag_utils::decode_tags(
        r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) -> swf::tag_utils::HandlerResult {
            using swf::TagCode;
            TagResult res;
            switch (code) {
                // The reader stops just behind ShowFrame, which makes its position the start of
                // the next frame.
                case TagCode::ShowFrame: return swf::tag_utils::ControlFlow::Exit;
                case TagCode::PlaceObject: res = display(body, 1, true); break;
                case TagCode::PlaceObject2: res = display(body, 2, true); break;
                case TagCode::PlaceObject3: res = display(body, 3, true); break;
                case TagCode::PlaceObject4: res = display(body, 4, true); break;
                case TagCode::RemoveObject: res = display(body, 1, false); break;
                case TagCode::RemoveObject2: res = display(body, 2, false); break;
                case TagCode::SetBackgroundColor: res = set_background_color(ctx, body); break;
                case TagCode::StartSound:
                    if (run_sounds) res = start_sound(ctx, clip, body);
                    break;
                case TagCode::SoundStreamBlock:
                    if (run_sounds) start_stream_sound(ctx, clip, frame_start);
                    break;
                case TagCode::DoAction:
                    if (as3_header) {
                        PENNON_WARN(kFrameExecutionTarget, "DoAction tag in AVM2 movie");
                    } else {
                        // The script is queued with its clip instead of being run here, and an
                        // empty body queues nothing.
                        auto slice = swf.to_subslice(body.as_slice());
                        if (!slice.is_empty())
                            ctx.root.actions.queue(
                                2, pennon_core::QueuedAction{pennon_core::NormalAction{slice, "[MovieClip action]"},
                                                             clip.erase()});
                    }
                    break;
                default: pass_definition_tag(ctx, clip, body, code); break;
            }
            // The error goes to decode_tags, whose own result is discarded, so the closing steps
            // below run even after a bad tag.
            PENNON_TRY_VOID(res);
            return swf::tag_utils::ControlFlow::Continue;
        });

    // For an ActionScript 3 clip that is advancing, the number passed is still that of the frame
    // being left.
    if (auto res = run_abc_and_symbol_tags(ctx, clip, clip_data(clip)->current_frame); !res)
        PENNON_ERROR(kFrameExecutionTarget, "Error running abc/symbol in frame: {}", res.error());
    drain_queued_removals(ctx, clip);
    auto& after = clip_data_mut(clip);
    after.next_frame_offset = offset_of(r);
    forget_ended_stream(ctx, clip);
    if (new_frame) after.current_frame = *new_frame;
    after.due_script_frame = after.current_frame;
    // Moving from frame 3 to 4 clears a recorded 3, so a later return to 3 does not look as if its
    // script had just run. A clip that stays on its frame keeps the record.
    if (after.last_script_frame != after.current_frame) after.last_script_frame.reset();
    // The frame, the script due and the one run are what a pass reads.
    pennon_display::break_frame_quiet(clip);
}

// Tells whether enter_frame has to visit this clip again on its own account. Queued removals do
// not count, since run_frame_internal drains them in its own pass.
bool has_own_enter_work(const DisplayObject& clip) {
    const auto* d = clip_data(clip);
    if (d->has(clip_flag::PLAYING) && is_as3(clip)) return true;
    if (clip.base().has(pennon_display::flag::SKIP_NEXT_ENTER_FRAME)) return true;
    if (d->queued_tags)
        for (const auto& [depth, list] : *d->queued_tags)
            if (list.has_place()) return true;
    return false;
}

void ClipData::enter_frame(UpdateContext& ctx, const DisplayObject& clip) { pennon_timeline::enter_frame(ctx, clip); }

// Children go first, from the end of the render list to its start, and then the clip itself. Only
// children flagged HAS_ENTER_WORK are visited, so quiet branches cost one flag test; whoever gives
// a clip such work must see that the flag is set up to the root.
void enter_frame(UpdateContext& ctx, const DisplayObject& clip) {
    namespace flag = pennon_display::flag;
    auto list = pennon_display::container_of(clip)->render_list();
    bool skip = clip.base().has(flag::SKIP_NEXT_ENTER_FRAME);
    bool child_work = false;
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        const auto& child = *it;
        if (!child.base().has(flag::HAS_ENTER_WORK)) continue;
        // Cleared before the visit, so that work the child still has or gains during it sets the
        // flag again and is seen below.
        child.base_mut().flags &= ~flag::HAS_ENTER_WORK;
        if (skip) child.base_mut().flags |= flag::SKIP_NEXT_ENTER_FRAME;
        pennon_display::enter_frame(ctx, child);
        if (child.base().has(flag::HAS_ENTER_WORK)) child_work = true;
    }
    if (skip) {
        // The skip lasts one call: the clip's own advance and its queued placements are left for
        // the next one, after the flag is cleared here.
        clip.base_mut().flags &= ~flag::SKIP_NEXT_ENTER_FRAME;
    } else if (is_as3(clip)) {
        const auto& d = *clip_data(clip);
        if (d.has(clip_flag::PLAYING)) {
            std::uint16_t before = d.current_frame;
            run_frame_internal(ctx, clip, true, true, true);
            const auto& now = *clip_data(clip);
            // A changed frame number or a pending loop marks the clip and its ancestors for the
            // later steps of the frame.
            if (now.current_frame != before || now.has(clip_flag::LOOP_PENDING))
                pennon_display::set_flag_upwards(clip, flag::FRAME_WORK);
        }
        // Outside the PLAYING test, because a stopped clip can have placements queued too.
        drain_queued_placements(ctx, clip);
    }
    // The clip stays flagged while it or a visited child has work left, which is how the parent's
    // loop learns of it.
    if (child_work || has_own_enter_work(clip)) clip.base_mut().flags |= flag::HAS_ENTER_WORK;
}

// Collects the scripts of one frame in tag order without running them or moving the clip. Frames
// are found by counting from the start of the data, so late frames cost a longer scan. A frame
// outside 1 to `total_frames` gives an empty list.
std::vector<SwfSlice> actions_on_frame(const DisplayObject& clip, std::uint16_t frame) {
    std::vector<SwfSlice> out;
    const auto& shared = *clip_data(clip)->shared;
    if (frame < 1 || frame > shared.total_frames) return out;
    auto r = reader_at(shared.swf, 0);
    std::uint32_t counter = 1;
    (void)swf::tag_utils::decode_tags(
        r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) -> swf::tag_utils::HandlerResult {
            if (code == swf::TagCode::ShowFrame) {
                // For frame 2 the first ShowFrame brings the counter to 2 and collecting begins;
                // the second brings it to 3 and ends the scan.
                if (++counter > frame) return swf::tag_utils::ControlFlow::Exit;
            } else if (code == swf::TagCode::DoAction && counter == frame) {
                auto slice = shared.swf.to_subslice(body.as_slice());
                if (!slice.is_empty()) out.push_back(std::move(slice));
            }
            return swf::tag_utils::ControlFlow::Continue;
        });
    return out;
}

}  // namespace pennon_timeline

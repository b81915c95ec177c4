// The clip's data, its creation and copies, its clip-event handlers and the
// step that readies it for scripts after placement.
#include "core/timeline/movie_clip.hpp"

#include "core/timeline/clip_events.hpp"
#include "core/timeline/clip_pick.hpp"
#include "core/timeline/edit_text_object.hpp"

#include <cstdlib>

#include "base/log.hpp"
#include "core/display/avm1_exec_list.hpp"
#include "core/display/bitmap_cache.hpp"
#include "core/frame/action_queue.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/frame_execution.hpp"
#include "gc/arena.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kMovieClipTarget = "pennon_timeline::clip";

// The log is flushed first because abort runs no destructors or exit handlers that could write out
// buffered text.
[[noreturn]] void fatal(const char* text) {
    PENNON_ERROR(kMovieClipTarget, "{}", text);
    pennon::log::flush();
    std::abort();
}

}  // namespace

// The copy constructor duplicates the queue, handlers and flags but copies only the pointer to the
// definition, which stays shared. POST_INSTANTIATED is among the flags, so a copy of a clip that
// has been through post_instantiation starts out marked as done.
std::unique_ptr<pennon_display::ClipTimeline> ClipData::clone() const { return std::make_unique<ClipData>(*this); }

// The collector learns of the handles held here only through these visits. A new member holding an
// arena handle needs one too, or its object could be freed while still in use.
void ClipData::trace(pennon_gc::Tracer& t) const {
    for (const auto& s : frame_scripts) t.visit(s);
    t.visit(drop_target);
    t.visit(attached_audio);
}

bool is_movie_clip(const DisplayObject& o) noexcept { return o && o.kind() == Kind::MovieClip; }

// The static_cast is unchecked and relies on the timeline of a movie clip record being a ClipData,
// as movie_clip_with_shared makes it.
const ClipData* clip_data(const DisplayObject& o) noexcept {
    if (!is_movie_clip(o)) return nullptr;
    return static_cast<const ClipData*>(o.as<pennon_display::MovieClipRecord>()->timeline.get());
}

// Dereferences without a test, so the caller must know that the object is a movie clip with a
// timeline. It passes no write barrier; storing an arena handle calls for clip_data_write.
ClipData& clip_data_mut(const DisplayObject& o) noexcept { return const_cast<ClipData&>(*clip_data(o)); }

ClipData& clip_data_write(pennon_gc::Mutation& mc, const DisplayObject& o) {
    auto& rec = o.as<pennon_display::MovieClipRecord>().write(mc);
    return static_cast<ClipData&>(*rec.timeline);
}

bool is_as3(const DisplayObject& o) noexcept { return o.base().is_action_script_3(); }

// preloading_frame keeps its default of 1, so frames_loaded() gives 0 until preload moves on,
// while total_frames already has the header's count.
std::shared_ptr<MovieClipShared> make_shared_for_movie(const pennon_common::tag_utils::SwfMovieData& movie) {
    auto shared = std::make_shared<MovieClipShared>();
    shared->swf = SwfSlice::from(movie);
    shared->total_frames = movie.header.header.num_frames;
    return shared;
}

DisplayObject movie_clip_with_shared(pennon_gc::Mutation& mc, pennon_display::SwfMovie movie,
                                     std::shared_ptr<MovieClipShared> shared, bool playing) {
    auto o = pennon_display::make_object(mc, Kind::MovieClip, movie);
    auto data = std::make_unique<ClipData>(std::move(shared));
    if (playing) data->flags |= clip_flag::PLAYING;
    o.as<pennon_display::MovieClipRecord>().write(mc).timeline = std::move(data);
    return o;
}

DisplayObject new_movie_clip(UpdateContext& ctx, pennon_display::SwfMovie movie) {
    auto shared = std::make_shared<MovieClipShared>();
    shared->swf.entire_data = movie->data;
    shared->swf.swf_version = movie->version();
    // frames_loaded() is one less than this, so 2 reports one loaded frame, matching the default
    // total_frames of 1.
    shared->preloading_frame = 2;
    return movie_clip_with_shared(ctx.mc, movie, std::move(shared), false);
}

DisplayObject instantiate(pennon_gc::Mutation& mc, const DisplayObject& clip) {
    const auto& from = *clip.as<pennon_display::MovieClipRecord>();
    auto o = pennon_display::make_object(mc, Kind::MovieClip, from.movie);
    auto& rec = o.as<pennon_display::MovieClipRecord>().write(mc);
    auto& b = static_cast<pennon_display::DisplayObjectBase&>(rec);
    // The base is copied field by field, so a field added to it must be added to this list as
    // well, or the copy keeps that field's default.
    const auto& fb = static_cast<const pennon_display::DisplayObjectBase&>(from);
    // The base without its owned parts, which are copied one by one.
    b.filters = fb.filters;
    b.parent = fb.parent;
    b.color_transform = fb.color_transform;
    b.masker = fb.masker;
    b.maskee = fb.maskee;
    b.meta_data = fb.meta_data;
    b.name = fb.name;
    b.avm1_object = fb.avm1_object;
    b.avm2_object = fb.avm2_object;
    b.matrix = fb.matrix;
    b.rotation = fb.rotation;
    b.scale_x = fb.scale_x;
    b.scale_y = fb.scale_y;
    b.skew = fb.skew;
    if (fb.interpolation_source)
        b.interpolation_source = std::make_unique<pennon_display::InterpolationSource>(*fb.interpolation_source);
    // Owned through a pointer, so the copy gets its own object; changes to one clip's values do
    // not reach the other.
    if (fb.rare) b.rare = std::make_unique<pennon_display::RareBase>(*fb.rare);
    // A copy draws its own cache.
    if (fb.bitmap_cache) b.bitmap_cache.reset(new pennon_display::BitmapCache());
    b.depth = fb.depth;
    b.clip_depth = fb.clip_depth;
    b.flags = fb.flags;
    b.place_frame = fb.place_frame;
    b.ratio = fb.ratio;
    b.blend_mode = fb.blend_mode;
    rec.children = from.children;
    rec.clip_event_flags = from.clip_event_flags;
    rec.playing = from.playing;
    if (from.timeline) rec.timeline = from.timeline->clone();
    // Comes after the object and the children are copied, since the test reads them from the copy.
    if (b.avm2_object || rec.children.holds_copied_children()) pennon_display::keep_stage_listeners_of_copy(b);
    return o;
}

void init_clip_event_handlers(const DisplayObject& clip, std::uint32_t all_events,
                              std::vector<ClipEventHandler> handlers) {
    auto& d = clip_data_mut(clip);
    // Tests whether the list was ever set, not whether it has entries: setting an empty list also
    // counts as the first call.
    if (d.clip_event_handlers) fatal("Clip event handlers already initialized");
    d.clip_event_handlers = std::move(handlers);
    d.handled_events = all_events;
    // The event mask is kept twice, in the timeline data and in the display record, and both must
    // be set together.
    const_cast<pennon_display::MovieClipRecord&>(*clip.as<pennon_display::MovieClipRecord>()).clip_event_flags =
        all_events;
}

void build_clip_event_handlers(const DisplayObject& clip, const swf::types::ClipActions& actions) {
    auto swf = SwfSlice::from(*clip.base().movie);
    std::uint32_t all = actions.all_event_flags.bits;
    std::vector<ClipEventHandler> list;
    list.reserve(actions.records.size());
    for (const auto& a : actions.records) {
        ClipEventHandler h;
        // Events absent from the tag's overall mask are dropped: with all at 0101 and the record
        // at 0110 in binary, 0100 is left. A handler left with no events is still listed.
        h.events = a.events.bits & all;
        // Key codes come as the key-press handler's byte; above 126 nothing maps.
        if ((h.events & swf::types::ClipEventFlag::KEY_PRESS) && a.key_code && *a.key_code <= 126)
            h.key_code = a.key_code;
        h.action_bytes = swf.to_subslice(a.action_data);
        list.push_back(std::move(h));
    }
    init_clip_event_handlers(clip, all, std::move(list));
}

// The result refers into the clip's own data, so it must not outlive the clip. Objects without
// handlers share one empty list, which spares callers a null test.
const std::vector<ClipEventHandler>& clip_event_handlers(const DisplayObject& clip) {
    static const std::vector<ClipEventHandler> none;
    const auto* d = clip_data(clip);
    return d && d->clip_event_handlers ? *d->clip_event_handlers : none;
}

void ClipData::post_instantiation(UpdateContext& ctx, const DisplayObject& clip, bool by_script) {
    pennon_timeline::post_instantiation(ctx, clip, by_script, false);
}

// Works in a fixed order: name, AVM1 execution list, script object, first frame if asked for, then
// the construct and initialize handlers. ActionScript 3 clips get only the name.
void post_instantiation(UpdateContext& ctx, const DisplayObject& clip, bool created_by_script, bool run_frame,
                        std::optional<pennon_gc::GcErased> init) {
    auto& d = clip_data_mut(clip);
    if (d.has(clip_flag::POST_INSTANTIATED)) return;
    // Set before the work below, so that a nested call for the same clip returns at once.
    d.set(clip_flag::POST_INSTANTIATED, true);
    if (!clip.base().name) {
        std::uint32_t n = 0;
        // The counter is read and then raised: at 4 the clip becomes instance4 and the next one
        // instance5. Without a stage the number is 0 and nothing is counted.
        if (auto stage = pennon_display::stage_record(ctx)) n = stage.write(ctx.mc).instance_counter++;
        pennon_display::set_name(ctx, clip, "instance" + std::to_string(static_cast<std::int32_t>(n)));
    }
    if (is_as3(clip)) return;
    pennon_display::add_to_avm1_exec_list(ctx, clip);
    // A clip that already has its script object is not constructed again, and its construct and
    // initialize handlers are not queued here.
    if (pennon_display::avm1_object(clip)) {
        if (run_frame) run_frame_avm1(ctx, clip);
        return;
    }
    // The class registered for the symbol (Object.registerClass) gives the
    // object its prototype at once; its constructor runs at once on a clip a
    // script made, else by the construct action below.
    std::optional<pennon_gc::GcErased> constructor;
    // Without an export name no class can be looked up, and constructor stays empty.
    if (const auto& name = d.shared->export_name)
        constructor = ctx.avm1.registered_constructor(ctx, *name, d.shared->swf.swf_version);
    pennon_display::set_avm1_object(ctx, clip, ctx.avm1.construct_clip_object(ctx, clip.erase(), constructor));
    ctx.avm1.clip_placed(ctx);
    // Runs after the object is set and before the construct handlers are collected.
    if (run_frame) run_frame_avm1(ctx, clip);
    std::vector<pennon_core::ActionCode> construct;
    for (const auto& h : clip_event_handlers(clip))
        if (h.events & swf::types::ClipEventFlag::CONSTRUCT) construct.push_back(h.action_bytes);
    // A script-made clip is constructed now, before control returns to the script, and only when
    // there is a class, an init object or a construct handler to apply.
    if (created_by_script && (constructor || init || !construct.empty()))
        ctx.avm1.construct_script_made_clip(ctx, clip.erase(), init, constructor, construct);
    for (const auto& h : clip_event_handlers(clip)) {
        if (h.events & swf::types::ClipEventFlag::INITIALIZE)
            ctx.root.actions.queue(
                0, pennon_core::QueuedAction{pennon_core::InitializeAction{h.action_bytes, "[MovieClip initialize]"},
                                             clip.erase()});
    }
    // A timeline clip gets its construct handlers (and its class) as one action.
    if (!created_by_script)
        ctx.root.actions.queue(1, pennon_core::QueuedAction{
                                      pennon_core::ConstructAction{constructor, std::move(construct)}, clip.erase()});
}

// These accessors dereference clip_data unchecked, so they may be called only on a movie clip that
// has a timeline.
std::uint16_t current_frame(const DisplayObject& clip) { return clip_data(clip)->current_frame; }
std::uint16_t total_frames(const DisplayObject& clip) { return clip_data(clip)->shared->total_frames; }
std::uint16_t frames_loaded(const DisplayObject& clip) { return clip_data(clip)->shared->frames_loaded(); }
bool playing(const DisplayObject& clip) { return clip_data(clip)->has(clip_flag::PLAYING); }

// The state lives both in the timeline's flags and in the display record. Changing it through this
// function keeps the two equal.
void set_playing(const DisplayObject& clip, bool on) {
    clip_data_mut(clip).set(clip_flag::PLAYING, on);
    const_cast<pennon_display::MovieClipRecord&>(*clip.as<pennon_display::MovieClipRecord>()).playing = on;
}

void stop(UpdateContext& ctx, const DisplayObject& clip) {
    set_playing(clip, false);
    stop_stream_sound(ctx, clip);
}

void play(UpdateContext& ctx, const DisplayObject& clip) {
    auto& d = clip_data_mut(clip);
    set_playing(clip, true);
    if (is_as3(clip)) {
        // A one-frame clip has nowhere to advance to, so no request is recorded for it; from two
        // frames on it is. The enter-frame work flag is set upwards in either case.
        if (d.shared->total_frames >= 2) d.set(clip_flag::PLAY_REQUESTED, true);
        pennon_display::set_flag_upwards(clip, pennon_display::flag::HAS_ENTER_WORK);
    }
}

}  // namespace pennon_timeline

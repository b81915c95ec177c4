/*
 * Answers script's questions about a movie clip's frames, scenes and labels, and carries out its
 * goto, play, stop, scene and frame script calls. Frames are stored as 1-based numbers over the
 * whole timeline, while script sees them relative to a scene, so much of the code converts between
 * the two. resolve_goto turns a script argument into a timeline frame without moving the clip;
 * goto_and_play and goto_and_stop then pass that frame on. The functions expect a movie clip, as
 * they use its clip data without testing for it. Bad arguments come back as an ApiError.
 */
#include "core/avm2/flash/display/logic/clip_rules.hpp"

#include <algorithm>
#include <cmath>

#include "core/avm2/number_format.hpp"
#include "core/avm2/number_parse.hpp"
#include "core/display/frame_phases.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/frame_execution.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/labels.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_timeline::clip_data;
using pennon_timeline::Scene;
using pennon_wstr::WStr;
using pennon_wstr::WString;

namespace {

// Numbers outside these bounds take resolve_goto's text path. Inside them, adding a scene offset
// of at most 65534 cannot overflow 32 bits.
constexpr std::int32_t kMinFrameInt = -268435456;
constexpr std::int32_t kMaxFrameInt = 268435455;

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. Values between them are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
std::int32_t saturating_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

std::int32_t saturating_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The offset a scene gives frame numbers: its start − 1 (0 for start 0 or none).
std::uint16_t scene_offset(const DisplayObject& clip, const std::optional<WString>& scene) {
    // With a scene starting at frame 11 the offset is 10, so frame 3 of it is timeline frame 13.
    // An unknown scene name gives offset 0 and no error here; with no name given, the current
    // scene is used.
    std::optional<std::uint16_t> start;
    if (scene) start = pennon_timeline::scene_label_to_number(clip, scene->as_wstr());
    else if (auto s = current_scene(clip)) start = pennon_timeline::scene_label_to_number(clip, s->name.as_wstr());
    if (!start || *start == 0) return 0;
    return static_cast<std::uint16_t>(*start - 1);
}

SceneView view_of(const DisplayObject& clip, const Scene& s) {
    SceneView v;
    v.name = s.name;
    v.num_frames = s.length;
    // Added in 32 bits and capped at 65535, so a scene near the top of the range does not wrap
    // round to a low end frame.
    auto end = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t{s.start} + s.length, 0xFFFF));
    // Label frames become relative to the scene: a label on timeline frame 13 in a scene starting
    // at 11 is reported as frame 3.
    for (auto& [name, frame] : pennon_timeline::labels_in_range(clip, s.start, end))
        v.labels.emplace_back(std::move(name), static_cast<std::uint16_t>(frame - s.start + 1));
    return v;
}

Scene whole_timeline(const DisplayObject& clip) { return Scene{WString{}, 1, clip_data(clip)->shared->total_frames}; }

void run_goto(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame, bool play) {
    pennon_timeline::goto_frame(ctx, clip, frame, play);
}

}  // namespace

// Picks the scene with the highest start that is not past the current frame, so the list need not
// be sorted. With starts 1, 11 and 21, frame 15 is in the scene starting at 11. On equal starts
// the later entry wins. None when no scene has begun yet.
std::optional<Scene> current_scene(const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    const Scene* best = nullptr;
    for (const auto& s : d.shared->scenes)
        if (s.start <= d.current_frame && (!best || s.start >= best->start)) best = &s;
    if (!best) return std::nullopt;
    return *best;
}

// A label stays current until the next one: with labels on frames 2 and 8, frame 5 still has the
// label of frame 2. The label's own frame is returned with it, so callers can tell whether it sits
// on the current frame.
std::optional<std::pair<WString, std::uint16_t>> current_label(const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    const std::pair<std::uint16_t, WString>* best = nullptr;
    for (const auto& l : d.shared->frame_labels)
        if (l.first <= d.current_frame && (!best || l.first >= best->first)) best = &l;
    if (!best) return std::nullopt;
    return std::make_pair(best->second, best->first);
}

// Frame 15 in a scene starting at 11 gives 5. Without a current scene the timeline number is
// returned unchanged.
std::int32_t current_frame_in_scene(const DisplayObject& clip) {
    std::uint16_t frame = clip_data(clip)->current_frame;
    if (auto s = current_scene(clip)) return static_cast<std::uint16_t>(frame - s->start + 1);
    return frame;
}

std::optional<WString> current_frame_label(const DisplayObject& clip) {
    auto l = current_label(clip);
    if (!l || l->second != clip_data(clip)->current_frame) return std::nullopt;
    return std::move(l->first);
}

std::int32_t frames_loaded_for_script(const DisplayObject& clip) {
    const auto& shared = *clip_data(clip)->shared;
    // The frame being preloaded does not count as loaded yet: with 10 frames in total and
    // preloading at frame 4, the result is 3.
    return std::min<std::int32_t>(shared.total_frames, static_cast<std::int32_t>(shared.preloading_frame) - 1);
}

bool is_playing_for_script(const DisplayObject& clip) {
    const auto& d = *clip_data(clip);
    // Both must hold. Playing a one-frame clip through play_for_script sets its playing state but
    // not PLAY_REQUESTED, so that call alone does not make it read as playing.
    return pennon_timeline::playing(clip) && d.has(pennon_timeline::clip_flag::PLAY_REQUESTED);
}

std::vector<SceneView> scenes_for_script(const DisplayObject& clip) {
    auto list = pennon_timeline::scenes(clip);
    // A clip without scenes reports one unnamed scene covering its whole timeline, so script does
    // not get an empty list.
    if (list.empty()) list.push_back(whole_timeline(clip));
    std::vector<SceneView> out;
    for (const auto& s : list) out.push_back(view_of(clip, s));
    return out;
}

SceneView current_scene_for_script(const DisplayObject& clip) {
    auto s = current_scene(clip);
    return view_of(clip, s ? *s : whole_timeline(clip));
}

// Returns the target frame, none when the clip should stay where it is, or an error for an unknown
// label or scene. A numeric argument gets the scene offset; other arguments are parsed as text
// first and then tried as a label.
ApiResult<std::optional<std::uint16_t>> resolve_goto(const DisplayObject& clip, const FrameArgument& arg,
                                                     const std::optional<WString>& scene,
                                                     std::uint8_t calling_swf_version) {
    const std::int32_t offset = scene_offset(clip, scene);
    std::int32_t frame = 0;
    std::optional<WString> text;
    switch (arg.kind) {
        case FrameArgument::Kind::Integer:
            if (arg.integer >= kMinFrameInt && arg.integer <= kMaxFrameInt) frame = arg.integer + offset;
            else text = WString::from_utf8(std::to_string(arg.integer));
            break;
        case FrameArgument::Kind::Number: {
            const std::int32_t i = saturating_i32(arg.number);
            // Comparing back with the double finds fractions, NaN and clamped values: 5.0 passes
            // as frame 5, while 2.5 and NaN are formatted as text.
            if (static_cast<double>(i) == arg.number && i >= kMinFrameInt && i <= kMaxFrameInt) {
                frame = i + offset;
            } else {
                char buf[64];
                int n = number_format::format_number(arg.number, buf);
                text = WString::from_utf8(std::string_view(buf, static_cast<std::size_t>(n)));
            }
            break;
        }
        case FrameArgument::Kind::Text: text = arg.text; break;
    }
    if (text) {
        // Text that parses as a number is treated as a frame in the scene: "3" with offset 10
        // gives 13. A label with such a name is therefore not looked up.
        double parsed = string_to_int(text->as_wstr(), 10, true);
        if (!std::isnan(parsed)) {
            frame = saturating_add(offset, saturating_i32(parsed));
        } else {
            // A label: the scene offset does not apply.
            if (scene) {
                // The scene is checked before the label, so an unknown scene reports 2108 even
                // when the label is unknown as well.
                if (!pennon_timeline::scene_label_to_number(clip, scene->as_wstr()))
                    return std::unexpected(error_2108(scene->as_wstr()));
                if (!pennon_timeline::frame_exists_within_scene(clip, text->as_wstr(), scene->as_wstr()))
                    return std::unexpected(error_2109(text->as_wstr(), scene->as_wstr()));
            }
            auto at = pennon_timeline::frame_label_to_number(clip, text->as_wstr());
            // Callers from SWF version 11 on get an error, with the label filling both of the
            // message's places. For older ones the unknown label becomes frame 0, which the rules
            // below handle.
            if (!at && calling_swf_version >= 11) return std::unexpected(error_2109(text->as_wstr(), text->as_wstr()));
            frame = at.value_or(0);
        }
    }
    // Frame 0 inside a frame script means no move. Outside one it becomes frame 1, as negative
    // numbers do in both cases. The test applies after the scene offset was added.
    if (frame == 0 && clip_data(clip)->has(pennon_timeline::clip_flag::IN_FRAME_SCRIPT)) return std::nullopt;
    if (frame <= 0) frame = 1;
    // Just the low 16 bits are kept, so 65537 ends up as frame 1.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(frame) & 0xFFFFu);
}

ApiResult<void> goto_and_play(UpdateContext& ctx, const DisplayObject& clip, const FrameArgument& frame,
                              const std::optional<WString>& scene, std::uint8_t calling_swf_version) {
    auto& d = pennon_timeline::clip_data_mut(clip);
    // Set before the argument is resolved, so the request stands even when resolving fails or
    // yields no move. One-frame clips do not get it.
    if (d.shared->total_frames >= 2) d.set(pennon_timeline::clip_flag::PLAY_REQUESTED, true);
    auto target = PENNON_TRY(resolve_goto(clip, frame, scene, calling_swf_version));
    if (target) run_goto(ctx, clip, *target, true);
    return {};
}

ApiResult<void> goto_and_stop(UpdateContext& ctx, const DisplayObject& clip, const FrameArgument& frame,
                              const std::optional<WString>& scene, std::uint8_t calling_swf_version) {
    auto target = PENNON_TRY(resolve_goto(clip, frame, scene, calling_swf_version));
    if (target) run_goto(ctx, clip, *target, false);
    return {};
}

void play_for_script(UpdateContext& /*ctx*/, const DisplayObject& clip) {
    auto& d = pennon_timeline::clip_data_mut(clip);
    pennon_timeline::set_playing(clip, true);
    if (d.shared->total_frames >= 2) d.set(pennon_timeline::clip_flag::PLAY_REQUESTED, true);
    if (pennon_timeline::is_as3(clip)) pennon_display::set_flag_upwards(clip, pennon_display::flag::HAS_ENTER_WORK);
}

void stop_for_script(UpdateContext& ctx, const DisplayObject& clip) { pennon_timeline::stop(ctx, clip); }

void prev_scene(UpdateContext& ctx, const DisplayObject& clip) {
    auto cur = current_scene(clip);
    // Compares with the start of the current scene, not the current frame. With starts 1, 11 and
    // 21, frame 15 goes to frame 1 rather than back to 11. In the first scene, playback restarts
    // at that scene's own start.
    const std::uint16_t g = cur ? cur->start : clip_data(clip)->current_frame;
    const Scene* target = nullptr;
    for (const auto& s : clip_data(clip)->shared->scenes)
        if (s.start < g && (!target || s.start >= target->start)) target = &s;
    if (target) run_goto(ctx, clip, target->start, true);
    else if (cur) run_goto(ctx, clip, cur->start, true);
}

void next_scene(UpdateContext& ctx, const DisplayObject& clip) {
    auto cur = current_scene(clip);
    const std::uint16_t f = clip_data(clip)->current_frame;
    const Scene* target = nullptr;
    // Finds the nearest start after the current frame: from frame 15 with starts 1, 11 and 21 that
    // is 21. In the last scene there is none, and the clip goes back to that scene's start.
    for (const auto& s : clip_data(clip)->shared->scenes)
        if (s.start > f && (!target || s.start <= target->start)) target = &s;
    if (target) run_goto(ctx, clip, target->start, true);
    else if (cur) run_goto(ctx, clip, cur->start, true);
}

ApiResult<void> check_frame_script_arguments(std::size_t count) {
    // Arguments come in pairs of frame index and function, so none at all or an odd count is
    // refused: 3 arguments report that 4 were expected.
    if (count == 0 || count % 2 != 0) return std::unexpected(error_2001(static_cast<std::uint32_t>(count)));
    return {};
}

void add_frame_script(UpdateContext& ctx, const DisplayObject& clip, std::uint32_t frame_index,
                      std::optional<pennon_gc::GcErased> script) {
    const std::uint16_t current = clip_data(clip)->current_frame;
    pennon_display::set_flag_upwards(clip, pennon_display::flag::FRAME_WORK);
    // Script counts frames from 0 here and the timeline from 1, so index 0 is frame 1.
    const auto frame = static_cast<std::uint16_t>((frame_index + 1u) & 0xFFFFu);
    auto& d = pennon_timeline::clip_data_write(ctx.mc, clip);
    // Index 65535 wraps to frame 0, which no clip is ever on: its entry stays empty.
    if (frame == 0) return;
    // A null script clears the entry. A frame beyond the table has nothing to clear, so the table
    // is not grown for it.
    if (!script) {
        if (frame < d.frame_scripts.size()) d.frame_scripts[frame].reset();
        return;
    }
    // The table is indexed by frame number, with entry 0 unused, and grows just far enough: a
    // first script for frame 5 makes it 6 entries long.
    if (d.frame_scripts.size() < std::size_t{frame} + 1) d.frame_scripts.resize(std::size_t{frame} + 1);
    d.frame_scripts[frame] = script;
    // A script for another frame just waits in the table. One for the frame the clip is on needs
    // the steps below to get its turn.
    if (frame != current) return;
    // While frame scripts are running, the clip is queued at once. In other phases it is marked as
    // owing the script for this frame, and last_script_frame is cleared so that it no longer names
    // a frame as done.
    if (pennon_timeline::frame_phase(ctx) == pennon_core::FramePhase::FrameScripts) {
        pennon_display::queue_frame_script(ctx, clip);
    } else {
        d.last_script_frame.reset();
        d.owes_frame_script = true;
        d.due_script_frame = frame;
    }
}

}  // namespace pennon_core::avm2::flash::display

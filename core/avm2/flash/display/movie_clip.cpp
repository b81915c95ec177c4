// flash.display.MovieClip: timeline queries, gotos by number, text, label
// and scene, scenes and labels as objects, frame scripts.
#include "core/timeline/movie_clip.hpp"
#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/clip_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/goto.hpp"

namespace pennon_avm2_flash {
namespace {

using avm2::SystemClass;

// Every native below takes its receiver through this gate. It is empty both when `self` gives no
// display object and when the display object has no clip data, such as a plain shape. Callers then
// answer undefined or do nothing instead of raising an error, so a result that is set may be used
// with clip_data without another test.
std::optional<DisplayObject> clip(Value self) {
    auto d = receiver(self);
    if (!d || !pennon_timeline::clip_data(*d)) return std::nullopt;
    return d;
}

// Labels keep the order in which the scene view lists them. The first FrameLabel that fails to
// construct ends the whole call with its error, and no partial array is returned.
Result<Value> labels_array(Context& cx, const api::SceneView& s) {
    std::vector<Value> labels;
    for (const auto& [name, frame] : s.labels) {
        const Value args[] = {string_value(cx, name.as_wstr()), Value::integer(frame)};
        auto l = construct_system(cx, SystemClass::flash_display_FrameLabel, args);
        if (!l) return l;
        labels.push_back(*l);
    }
    return new_array(cx, labels);
}

// The labels array has to exist first because it is the Scene constructor's second argument,
// between the name and the frame count.
Result<Value> scene_object(Context& cx, const api::SceneView& s) {
    auto labels = labels_array(cx, s);
    if (!labels) return labels;
    const Value args[] = {string_value(cx, s.name.as_wstr()), *labels, Value::integer(s.num_frames)};
    return construct_system(cx, SystemClass::flash_display_Scene, args);
}

Result<Value> get_current_frame(Context&, Value self, Args) {
    auto c = clip(self);
    return c ? Value::integer(api::current_frame_in_scene(*c)) : Value::undefined();
}

// Two kinds of nothing are kept apart here: undefined for a receiver that is no clip, null for a
// clip without a label to report.
Result<Value> get_current_frame_label(Context& cx, Value self, Args) {
    auto c = clip(self);
    if (!c) return Value::undefined();
    auto l = api::current_frame_label(*c);
    return l ? string_value(cx, l->as_wstr()) : Value::null();
}

// api::current_label yields a pair, of which scripts get only the first half, the name.
Result<Value> get_current_label(Context& cx, Value self, Args) {
    auto c = clip(self);
    if (!c) return Value::undefined();
    auto l = api::current_label(*c);
    return l ? string_value(cx, l->first.as_wstr()) : Value::null();
}

// Covers the current scene only; the labels of other scenes are reached through get_scenes.
Result<Value> get_current_labels(Context& cx, Value self, Args) {
    auto c = clip(self);
    return c ? labels_array(cx, api::current_scene_for_script(*c)) : Value::undefined();
}

Result<Value> get_current_scene(Context& cx, Value self, Args) {
    auto c = clip(self);
    return c ? scene_object(cx, api::current_scene_for_script(*c)) : Value::undefined();
}

// Scene and FrameLabel objects are built anew on each read, so two reads of `scenes` give equal
// contents but different objects, and a script's changes to one array do not reach the timeline.
Result<Value> get_scenes(Context& cx, Value self, Args) {
    auto c = clip(self);
    if (!c) return Value::undefined();
    std::vector<Value> out;
    for (const auto& s : api::scenes_for_script(*c)) {
        auto o = scene_object(cx, s);
        if (!o) return o;
        out.push_back(*o);
    }
    return new_array(cx, out);
}

Result<Value> get_enabled(Context&, Value self, Args) {
    auto c = clip(self);
    return c ? Value::boolean(pennon_timeline::clip_data(*c)->as3_enabled) : Value::undefined();
}

// On a receiver that is no clip the assignment is dropped silently, matching the undefined that
// the getter gives.
Result<Value> set_enabled(Context&, Value self, Args args) {
    if (auto c = clip(self)) pennon_timeline::clip_data_mut(*c).as3_enabled = ParametersExt(args).get_bool(0);
    return Value::undefined();
}

Result<Value> get_frames_loaded(Context&, Value self, Args) {
    auto c = clip(self);
    return c ? Value::integer(api::frames_loaded_for_script(*c)) : Value::undefined();
}

Result<Value> get_is_playing(Context&, Value self, Args) {
    auto c = clip(self);
    return c ? Value::boolean(api::is_playing_for_script(*c)) : Value::undefined();
}

// This asks the timeline for the clip's total, while get_current_frame answers with a position
// inside the current scene, so the two need not share a scale in a clip with several scenes.
Result<Value> get_total_frames(Context&, Value self, Args) {
    auto c = clip(self);
    return c ? Value::integer(pennon_timeline::total_frames(*c)) : Value::undefined();
}

// The frame argument as the rules take it: ints and Numbers as they are,
// any other value as its string.
Result<api::FrameArgument> frame_argument(Context& cx, Value v) {
    // The kind of the value decides, not its look: 5 goes on as an int, 2.5 as a Number, and the
    // string "5" as text, leaving it to the goto rules whether that text is a number or a label.
    if (v.kind() == Value::Kind::Integer) return api::FrameArgument::of_int(v.as_integer());
    if (v.kind() == Value::Kind::Number) return api::FrameArgument::of_number(v.as_number());
    // Turning an object into a string can run its toString and fail. The error is returned to `go`
    // before any goto has begun.
    auto s = PENNON_TRY(avm2::to_string_full(*cx.machine, v));
    return api::FrameArgument::of_text(wstring(s));
}

// Shared body of gotoAndPlay and gotoAndStop; `Play` is fixed at compile time, so each
// instantiation has the plain signature a native needs.
template <bool Play>
Result<Value> go(Context& cx, Value self, Args args) {
    auto c = clip(self);
    if (!c) return Value::undefined();
    ParametersExt p(args);
    // The frame is converted before the scene is read and before the clip is touched, so a failing
    // conversion leaves the playhead where it was.
    auto frame = PENNON_TRY(frame_argument(cx, p.get_value(0)));
    auto scene_name = p.try_get_string(1);
    // Without a scene string the optional stays empty, which the goto rules can tell apart from a
    // scene name that was given.
    std::optional<pennon_wstr::WString> scene;
    if (scene_name) scene = wstring(*scene_name);
    auto& ctx = update_context(cx);
    // The SWF version passed is that of the calling code, not one taken from the clip being moved.
    auto r = Play ? api::goto_and_play(ctx, *c, frame, scene, calling_swf_version(cx))
                  : api::goto_and_stop(ctx, *c, frame, scene, calling_swf_version(cx));
    if (!r) return fail_with(cx, r);
    return Value::undefined();
}

Result<Value> stop(Context& cx, Value self, Args) {
    if (auto c = clip(self)) api::stop_for_script(update_context(cx), *c);
    return Value::undefined();
}

Result<Value> play(Context& cx, Value self, Args) {
    if (auto c = clip(self)) api::play_for_script(update_context(cx), *c);
    return Value::undefined();
}

// The timeline function is a template argument, so every use yields a function of its own with the
// native signature, and all of them share the same receiver test.
template <void (*Step)(pennon_core::UpdateContext&, const DisplayObject&)>
Result<Value> step(Context& cx, Value self, Args) {
    if (auto c = clip(self)) Step(update_context(cx), *c);
    return Value::undefined();
}

Result<Value> add_frame_script(Context& cx, Value self, Args args) {
    // The count is checked before the receiver, so a bad argument count raises its error even when
    // `self` is no clip.
    if (auto ok = api::check_frame_script_arguments(args.size()); !ok) return fail_with(cx, ok);
    auto c = clip(self);
    if (!c) {
        PENNON_ERROR("pennon_core::avm2::globals::flash::display::movie_clip",
                     "Attempted to add frame scripts to non-MovieClip this!");
        return Value::undefined();
    }
    auto& ctx = update_context(cx);
    // Arguments come in pairs of frame index and script. With four arguments `i` takes 0 and 2;
    // the bound `i + 1` keeps args[i + 1] inside the list.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::uint32_t index = avm2::coerce_to_u32(args[i], avm2::ConvertContext{cx.strings, cx.swf_version});
        // A second value that is not an object, such as null, still reaches the timeline, as an
        // empty script for that index.
        std::optional<pennon_gc::GcErased> script;
        if (args[i + 1].is_object()) script = args[i + 1].as_object().ptr.erase();
        api::add_frame_script(ctx, *c, index, script);
    }
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_display_MovieClip::get_currentFrame = &get_current_frame;
const NativeMethod flash_display_MovieClip::get_currentFrameLabel = &get_current_frame_label;
const NativeMethod flash_display_MovieClip::get_currentLabel = &get_current_label;
const NativeMethod flash_display_MovieClip::get_currentLabels = &get_current_labels;
const NativeMethod flash_display_MovieClip::get_currentScene = &get_current_scene;
// The namespace is spelled out because an initializer looks names up in flash_display_MovieClip
// first, where get_enabled is the binding being defined. The same holds for set_enabled,
// get_scenes, stop and play; the others differ in spelling, as get_current_frame does from
// get_currentFrame.
const NativeMethod flash_display_MovieClip::get_enabled = &pennon_avm2_flash::get_enabled;
const NativeMethod flash_display_MovieClip::set_enabled = &pennon_avm2_flash::set_enabled;
const NativeMethod flash_display_MovieClip::get_framesLoaded = &get_frames_loaded;
const NativeMethod flash_display_MovieClip::get_isPlaying = &get_is_playing;
const NativeMethod flash_display_MovieClip::get_scenes = &pennon_avm2_flash::get_scenes;
const NativeMethod flash_display_MovieClip::get_totalFrames = &get_total_frames;
const NativeMethod flash_display_MovieClip::addFrameScript = &add_frame_script;
const NativeMethod flash_display_MovieClip::gotoAndPlay = &go<true>;
const NativeMethod flash_display_MovieClip::gotoAndStop = &go<false>;
const NativeMethod flash_display_MovieClip::stop = &pennon_avm2_flash::stop;
const NativeMethod flash_display_MovieClip::play = &pennon_avm2_flash::play;
const NativeMethod flash_display_MovieClip::prevFrame = &step<&pennon_timeline::prev_frame>;
const NativeMethod flash_display_MovieClip::nextFrame = &step<&pennon_timeline::next_frame>;
const NativeMethod flash_display_MovieClip::prevScene = &step<&api::prev_scene>;
const NativeMethod flash_display_MovieClip::nextScene = &step<&api::next_scene>;
}  // namespace pennon_core::avm2::natives

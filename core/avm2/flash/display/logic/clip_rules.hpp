#pragma once
// What scripts ask of a movie clip's timeline: frames and labels counted from
// the current scene, the scenes with their labels, frame arguments given as
// numbers, numeric texts or labels turned into frames, the scene jumps, play
// and stop, and frame scripts added by addFrameScript.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/avm2/flash/display/logic/api_error.hpp"
#include "core/display/ops.hpp"
#include "core/timeline/movie_clip.hpp"

namespace pennon_core::avm2::flash::display {

using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

// The clip's scene and label at its current frame (the last listed among equal starts).
std::optional<pennon_timeline::Scene> current_scene(const DisplayObject& clip);
std::optional<std::pair<pennon_wstr::WString, std::uint16_t>> current_label(const DisplayObject& clip);

// currentFrame: counted from the current scene's start.
std::int32_t current_frame_in_scene(const DisplayObject& clip);
// currentFrameLabel: the label of exactly the current frame.
std::optional<pennon_wstr::WString> current_frame_label(const DisplayObject& clip);
std::int32_t frames_loaded_for_script(const DisplayObject& clip);
// isPlaying: playing, and asked to play by a script while it had two or more frames.
bool is_playing_for_script(const DisplayObject& clip);

// A scene as scripts see it: its name, its labels with frames counted from
// the scene's start, its length.
struct SceneView {
    pennon_wstr::WString name;
    std::vector<std::pair<pennon_wstr::WString, std::uint16_t>> labels;
    std::uint16_t num_frames = 0;
};
// Every scene by start; one unnamed scene of the whole timeline when the clip has none.
std::vector<SceneView> scenes_for_script(const DisplayObject& clip);
// The current scene, or the unnamed scene of the whole timeline.
SceneView current_scene_for_script(const DisplayObject& clip);

// The frame argument of gotoAndPlay and gotoAndStop, as the machine gave it:
// an int, a Number, or the text of any other value.
struct FrameArgument {
    enum class Kind : std::uint8_t { Integer, Number, Text } kind = Kind::Integer;
    std::int32_t integer = 0;
    double number = 0;
    pennon_wstr::WString text;
    static FrameArgument of_int(std::int32_t v) { return {Kind::Integer, v, 0, {}}; }
    static FrameArgument of_number(double v) { return {Kind::Number, 0, v, {}}; }
    static FrameArgument of_text(pennon_wstr::WString t) { return {Kind::Text, 0, 0, std::move(t)}; }
};

// The frame a goto goes to; none when it does nothing (frame 0 from the
// clip's own frame script). The label rules follow the SWF version of the
// calling code's movie.
ApiResult<std::optional<std::uint16_t>> resolve_goto(const DisplayObject& clip, const FrameArgument& frame,
                                                     const std::optional<pennon_wstr::WString>& scene,
                                                     std::uint8_t calling_swf_version);
ApiResult<void> goto_and_play(UpdateContext& ctx, const DisplayObject& clip, const FrameArgument& frame,
                              const std::optional<pennon_wstr::WString>& scene, std::uint8_t calling_swf_version);
ApiResult<void> goto_and_stop(UpdateContext& ctx, const DisplayObject& clip, const FrameArgument& frame,
                              const std::optional<pennon_wstr::WString>& scene, std::uint8_t calling_swf_version);
void play_for_script(UpdateContext& ctx, const DisplayObject& clip);
void stop_for_script(UpdateContext& ctx, const DisplayObject& clip);
// The first frame of the previous or next scene, played; nothing without scenes.
void prev_scene(UpdateContext& ctx, const DisplayObject& clip);
void next_scene(UpdateContext& ctx, const DisplayObject& clip);

// addFrameScript takes pairs: no argument or an odd count fails with #2001.
ApiResult<void> check_frame_script_arguments(std::size_t count);
// One pair: the 0-based frame index and the script (none clears the entry).
// A script added for the frame the clip is on runs in this frame's
// frame-script pass when that pass is running, else at the next one.
void add_frame_script(UpdateContext& ctx, const DisplayObject& clip, std::uint32_t frame_index,
                      std::optional<pennon_gc::GcErased> script);

}  // namespace pennon_core::avm2::flash::display

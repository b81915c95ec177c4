#pragma once
// A clip's timeline moving one frame and what its frame's tags ask: placing,
// moving and removing children (at once, or queued per depth on ActionScript
// 3 timelines), the AVM1 and ActionScript 3 frame steps, and the AS3
// construction and frame-script steps.
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "core/timeline/movie_clip.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"

namespace pennon_timeline {

using TagError = swf::tag_utils::Error;
using TagResult = std::expected<void, TagError>;

// --- placement ---

// A child placed while its parent had no ActionScript 3 object yet; the AS3
// removeChild family clears it.
inline constexpr std::uint32_t kPlacedWithoutParentObject = pennon_display::flag::BIT_18;

// Reads a PlaceObject body of a version (1 to 4).
std::expected<swf::types::PlaceObject, TagError> read_place(swf::read::Reader& r, std::uint8_t version);
TagResult queue_place_object(const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version,
                             std::uint64_t tag_start);
TagResult queue_remove_object(const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version,
                              std::uint64_t tag_start);
TagResult place_object(UpdateContext& ctx, const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version);
TagResult remove_object(UpdateContext& ctx, const DisplayObject& clip, swf::read::Reader& r, std::uint8_t version);
// Removes the child at a depth as the timeline does: a script-placed child
// only leaves the depth list. The child, when there was one.
std::optional<DisplayObject> remove_at_depth(UpdateContext& ctx, const DisplayObject& clip, std::int32_t depth);
std::optional<DisplayObject> instantiate_child(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t id,
                                               std::int32_t depth, const swf::types::PlaceObject& place);
// How deep placements now run each other's first frames.
std::uint32_t first_frame_nesting() noexcept;
inline constexpr std::uint32_t kMaxFirstFrameNesting = 256;

// --- frames ---

void run_frame_avm1(UpdateContext& ctx, const DisplayObject& clip);
void run_frame_internal(UpdateContext& ctx, const DisplayObject& clip, bool run_display_actions, bool run_sounds,
                        bool is_as3_timeline);
void enter_frame(UpdateContext& ctx, const DisplayObject& clip);
bool has_own_enter_work(const DisplayObject& clip);
std::vector<SwfSlice> actions_on_frame(const DisplayObject& clip, std::uint16_t frame);
void stop_stream_sound(UpdateContext& ctx, const DisplayObject& clip);
// The ActionScript 3 records filed for a frame index: ABC, symbol classes, eager scripts.
TagResult run_abc_and_symbol_tags(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame_index);

// --- ActionScript 3 construction and frame scripts ---

void construct_frame(UpdateContext& ctx, const DisplayObject& clip);
void run_local_frame_scripts(UpdateContext& ctx, const DisplayObject& clip);
void allocate_as_avm2_object(UpdateContext& ctx, const DisplayObject& clip);
void construct_as_avm2_object(UpdateContext& ctx, const DisplayObject& clip);
// addFrameScript: the script of a 0-based frame index (none removes it).
// The frame phase the player is in (kept on the stage); the construction step reads it.
pennon_core::FramePhase frame_phase(const UpdateContext& ctx);
void set_frame_phase(UpdateContext& ctx, pennon_core::FramePhase phase);
void add_frame_script(UpdateContext& ctx, const DisplayObject& clip, std::uint16_t frame_index,
                      std::optional<pennon_gc::GcErased> script);
// A script is registered for the 1-based frame.
bool has_frame_script(const DisplayObject& clip, std::uint16_t frame);

}  // namespace pennon_timeline

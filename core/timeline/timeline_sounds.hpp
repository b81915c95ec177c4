#pragma once
// A timeline's sounds: StartSound events and the stream sound its
// SoundStreamBlock tags carry, through the player's sound manager.
#include <cstdint>

#include "core/display/ops.hpp"
#include "core/timeline/frame_execution.hpp"
#include "swf/read.hpp"

namespace pennon_timeline {

// StartSound: the sound of the clip's library starts or stops as its
// settings ask.
TagResult start_sound(UpdateContext& ctx, const DisplayObject& clip, swf::read::Reader& body);
// A SoundStreamBlock of a playing clip: its stream starts from `frame_start`
// (the offset of this frame's tags) unless it plays already, the timeline has
// no stream head, its stream was found silent, or 32 sounds play.
void start_stream_sound(UpdateContext& ctx, const DisplayObject& clip, std::uint64_t frame_start);
// A stream that ended by itself is forgotten.
void forget_ended_stream(UpdateContext& ctx, const DisplayObject& clip);

}  // namespace pennon_timeline

#pragma once
// The steps of a stream's tick that live in their own files.
#include <cstddef>
#include <span>

#include "core/streams/net_stream.hpp"
#include "flv/script.hpp"
#include "flv/sound.hpp"
#include "flv/video.hpp"

namespace pennon_streams {

// Stops a stream's sound in the audio manager when it lists it, else in the
// backend alone.
void stop_stream_sound(pennon_core::UpdateContext& ctx, pennon_core::backend::audio::SoundInstanceHandle handle);

// The tag steps, given the whole buffer's slice the tag's bytes lie in.
void flv_audio_tag(NetStreamSource& source, const flv_reader::sound::AudioData& audio,
                   const pennon_common::Slice& whole);
void flv_video_tag(pennon_core::UpdateContext& ctx, NetStream stream, NetStreamSource& source,
                   const flv_reader::video::VideoData& video, std::size_t position_after,
                   std::span<const std::uint8_t> bytes);
void flv_script_tag(pennon_core::UpdateContext& ctx, NetStream stream, NetStreamSource& source,
                    const flv_reader::script::ScriptData& script, std::size_t position_after);
void handle_script_data(pennon_core::UpdateContext& ctx, NetStream stream, std::string_view name,
                        const flv_reader::script::Value& value);
// At the end of the data: shows the pictures the video decoder still holds
// back, the last one staying.
void flush_stream_video(pennon_core::UpdateContext& ctx, NetStream stream, NetStreamSource& source);
// Before the stream is fed from another place: the held pictures belong to
// the old place and are dropped.
void drop_held_video(pennon_core::UpdateContext& ctx, NetStreamSource& source);
// Starts the substream's sound when none plays.
void start_stream_sound(pennon_core::UpdateContext& ctx, NetStream stream, NetStreamSource& source);

}  // namespace pennon_streams

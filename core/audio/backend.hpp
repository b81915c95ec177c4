/*
 * Defines the abstract interface through which sounds are registered, started, controlled and
 * queried. Registering gives a SoundHandle for the data, and starting it gives a
 * SoundInstanceHandle for one playback. Streams and substreams skip registration and go straight
 * to an instance. Calls about the data take the first handle, calls about a playback the second.
 */
#pragma once
// The player's view of sound output: a backend registers sound data, starts
// and stops instances and answers questions about them.
#include <chrono>
#include <expected>
#include <optional>

#include "core/audio/error.hpp"
#include "core/audio/handle.hpp"
#include "core/audio/types.hpp"
#include "core/common/buffer.hpp"
#include "core/common/swf_movie.hpp"

namespace pennon_core::backend::audio {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void play() = 0;
    virtual void pause() = 0;
    // None when an MP3 body lacks its 2-byte skip count.
    virtual std::optional<SoundHandle> register_sound(const swf::types::Sound& sound) = 0;
    virtual std::expected<SoundHandle, decoders::Error> register_mp3(std::span<const std::uint8_t> data) = 0;
    virtual void unregister_sound(SoundHandle sound) = 0;
    // Forwards with a default MixTransform, so a backend needs to implement only the transformed
    // variant; the virtual call reaches its override.
    virtual std::expected<SoundInstanceHandle, decoders::Error> start_sound(SoundHandle sound,
                                                                            const swf::types::SoundInfo& settings) {
        return start_sound_transformed(sound, settings, MixTransform{});
    }
    virtual std::expected<SoundInstanceHandle, decoders::Error> start_sound_transformed(
        SoundHandle sound, const swf::types::SoundInfo& settings, const MixTransform& transform) = 0;
    virtual std::expected<SoundInstanceHandle, decoders::Error> start_stream_transformed(
        const pennon_common::tag_utils::SwfSlice& clip_data, const swf::types::SoundStreamHead& head,
        const MixTransform& transform) = 0;
    // Same forwarding as start_sound(), for a stream described by its head and clip data.
    virtual std::expected<SoundInstanceHandle, decoders::Error> start_stream(
        const pennon_common::tag_utils::SwfSlice& clip_data, const swf::types::SoundStreamHead& head) {
        return start_stream_transformed(clip_data, head, MixTransform{});
    }
    // Takes no transform; one can be applied afterwards through set_sound_transform() with the
    // returned handle.
    virtual std::expected<SoundInstanceHandle, decoders::Error> start_substream(
        const pennon_common::Substream& substream, const SoundStreamInfo& info) = 0;
    virtual void stop_sound(SoundInstanceHandle instance) = 0;
    virtual void stop_all_sounds() = 0;
    // Milliseconds; none once the instance has ended or was stopped.
    virtual std::optional<double> get_sound_position(SoundInstanceHandle instance) = 0;
    // This and the next two queries take the registered sound, so they need no running instance.
    virtual std::optional<double> get_sound_duration(SoundHandle sound) = 0;
    virtual std::optional<std::uint32_t> get_sound_size(SoundHandle sound) = 0;
    virtual std::optional<swf::types::SoundFormat> get_sound_format(SoundHandle sound) = 0;
    virtual void set_sound_transform(SoundInstanceHandle instance, const MixTransform& transform) = 0;
    virtual std::optional<std::pair<float, float>> get_sound_peak(SoundInstanceHandle instance) = 0;
    virtual void tick() = 0;
    // Does nothing by default; a backend that depends on the frame rate must override it.
    virtual void set_frame_rate(double frame_rate) {}
    // None by default, so callers must handle a backend that states no resolution.
    virtual std::optional<std::chrono::nanoseconds> position_resolution() const { return std::nullopt; }
    virtual float volume() = 0;
    virtual void set_volume(float volume) = 0;
    // The most recent 1024 output frames, oldest first.
    virtual std::array<std::array<float, 2>, 1024> get_sample_history() = 0;
    virtual bool is_sound_playing(SoundInstanceHandle instance) = 0;
};

}  // namespace pennon_core::backend::audio

/*
 * Registering a sound stores a small record in a slot map, and the duration, size and format
 * queries look that record up by handle; the audio bytes are not kept. Starting a sound stores
 * nothing and succeeds with the null instance handle, so the instance queries ignore their
 * argument and give fixed answers. The volume is remembered and read back but changes nothing.
 */
#pragma once
// The audio backend of a player whose host gives none: it keeps the registry
// of sounds so that durations, sizes and formats can be answered, and plays
// nothing.
#include "core/audio/backend.hpp"

namespace pennon_core::backend::audio {

class NullAudioBackend : public AudioBackend {
public:
    void play() override {}
    void pause() override {}
    std::optional<SoundHandle> register_sound(const swf::types::Sound& sound) override;
    std::expected<SoundHandle, decoders::Error> register_mp3(std::span<const std::uint8_t> data) override;
    void unregister_sound(SoundHandle sound) override { sounds_.remove(sound); }
    std::expected<SoundInstanceHandle, decoders::Error> start_sound_transformed(SoundHandle,
                                                                                const swf::types::SoundInfo&,
                                                                                const MixTransform&) override {
        // Success with a null handle, not an error, so a caller goes on as if the sound had
        // started. The three start methods give the same handle, so instances cannot be told
        // apart.
        return SoundInstanceHandle::null();
    }
    std::expected<SoundInstanceHandle, decoders::Error> start_stream_transformed(
        const pennon_common::tag_utils::SwfSlice&, const swf::types::SoundStreamHead&, const MixTransform&) override {
        return SoundInstanceHandle::null();
    }
    std::expected<SoundInstanceHandle, decoders::Error> start_substream(const pennon_common::Substream&,
                                                                        const SoundStreamInfo&) override {
        return SoundInstanceHandle::null();
    }
    void stop_sound(SoundInstanceHandle) override {}
    void stop_all_sounds() override {}
    std::optional<double> get_sound_position(SoundInstanceHandle) override { return 0.0; }
    std::optional<double> get_sound_duration(SoundHandle sound) override;
    std::optional<std::uint32_t> get_sound_size(SoundHandle sound) override;
    std::optional<swf::types::SoundFormat> get_sound_format(SoundHandle sound) override;
    void set_sound_transform(SoundInstanceHandle, const MixTransform&) override {}
    std::optional<std::pair<float, float>> get_sound_peak(SoundInstanceHandle) override { return std::nullopt; }
    void tick() override {}
    float volume() override { return volume_; }
    void set_volume(float volume) override { volume_ = volume; }
    std::array<std::array<float, 2>, 1024> get_sample_history() override { return {}; }
    // True even after stop_sound or stop_all_sounds, which keep no state; code that waits for a
    // sound to end will not see it end here.
    bool is_sound_playing(SoundInstanceHandle) override { return true; }

private:
    // The duration is in milliseconds: 22050 samples at 44100 Hz are stored as 500. The size
    // leaves out the two-byte skip count of an MP3 given to register_sound, but counts all the
    // bytes given to register_mp3.
    struct NullSound {
        double duration = 0;
        std::uint32_t size = 0;
        swf::types::SoundFormat format;
    };
    SlotMap<SoundHandle, NullSound> sounds_;
    float volume_ = 1.0f;
};

}  // namespace pennon_core::backend::audio

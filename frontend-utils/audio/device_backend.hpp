/*
 * Plays sounds through one AudioMixer whose output goes to one platform stream. Event sounds take
 * two steps: registering gives a SoundHandle, and starting that gives a SoundInstanceHandle for
 * stopping, transforms and position; streams and substreams start straight from their data. The
 * flags and the device name sit behind shared pointers, in the forms build_stream and
 * watch_default take, so another thread can hold them without holding the backend. Objects come
 * from make, since the constructor is private.
 */
#pragma once
// The desktop's sound output: one mixer played through one stream on the
// chosen output device or the system's default, moved to another device when
// its device goes away or the default changes.
#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/audio/backend.hpp"
#include "core/audio/mixer.hpp"
#include "frontend-utils/audio/output_stream.hpp"
#include "platform/clock.hpp"

namespace pennon_frontend::audio {

class DeviceAudioBackend final : public pennon_core::backend::audio::AudioBackend {
public:
    // Finding a device, reading its configuration and opening a stream can each be refused, so the
    // result is an error value or a complete object. Passing another platform replaces SDL
    // altogether.
    static std::expected<std::unique_ptr<DeviceAudioBackend>, DeviceAudioError> make(
        std::optional<std::string> chosen_device, std::shared_ptr<AudioPlatform> platform = sdl_audio_platform());
    ~DeviceAudioBackend() override;

    // Whether the sound now goes to the device.
    bool move_to(const DeviceHandle& device);

    void play() override;
    void pause() override;
    std::optional<pennon_core::backend::audio::SoundHandle> register_sound(const swf::types::Sound& sound) override;
    std::expected<pennon_core::backend::audio::SoundHandle, pennon_core::backend::audio::decoders::Error> register_mp3(
        std::span<const std::uint8_t> data) override;
    void unregister_sound(pennon_core::backend::audio::SoundHandle sound) override;
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
    start_sound(pennon_core::backend::audio::SoundHandle sound, const swf::types::SoundInfo& settings) override;
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
    start_sound_transformed(pennon_core::backend::audio::SoundHandle sound, const swf::types::SoundInfo& settings,
                            const pennon_core::backend::audio::MixTransform& transform) override;
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
    start_stream_transformed(const pennon_common::tag_utils::SwfSlice& clip_data,
                             const swf::types::SoundStreamHead& head,
                             const pennon_core::backend::audio::MixTransform& transform) override;
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
    start_stream(const pennon_common::tag_utils::SwfSlice& clip_data, const swf::types::SoundStreamHead& head) override;
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
    start_substream(const pennon_common::Substream& substream,
                    const pennon_core::backend::audio::SoundStreamInfo& info) override;
    void stop_sound(pennon_core::backend::audio::SoundInstanceHandle instance) override;
    void stop_all_sounds() override;
    std::optional<double> get_sound_position(pennon_core::backend::audio::SoundInstanceHandle instance) override;
    std::optional<double> get_sound_duration(pennon_core::backend::audio::SoundHandle sound) override;
    std::optional<std::uint32_t> get_sound_size(pennon_core::backend::audio::SoundHandle sound) override;
    std::optional<swf::types::SoundFormat> get_sound_format(pennon_core::backend::audio::SoundHandle sound) override;
    void set_sound_transform(pennon_core::backend::audio::SoundInstanceHandle instance,
                             const pennon_core::backend::audio::MixTransform& transform) override;
    std::optional<std::pair<float, float>> get_sound_peak(
        pennon_core::backend::audio::SoundInstanceHandle instance) override;
    void tick() override;
    float volume() override;
    void set_volume(float volume) override;
    std::array<std::array<float, 2>, 1024> get_sample_history() override;
    bool is_sound_playing(pennon_core::backend::audio::SoundInstanceHandle instance) override;

    // Refers to the member itself, so the reference ends with the backend.
    const StreamConfig& config() const { return config_; }
    SampleFormat sample_format() const { return sample_format_; }
    bool watching() const { return watching_; }

private:
    // Has no data, so two of them compare equal: a second failure of a nameless device matches the
    // first. It still differs from monostate (no failure) and from a device whose name is an empty
    // string.
    struct Unnamed {
        bool operator==(const Unnamed&) const = default;
    };
    using FailedDevice = std::variant<std::monostate, Unnamed, std::string>;  // none, unnamed, named

    DeviceAudioBackend(std::shared_ptr<AudioPlatform> platform, std::uint16_t channels, std::uint32_t rate);

    // Declared first and so released last, after the stream that was opened through it.
    std::shared_ptr<AudioPlatform> platform_;
    // Declared before stream_, so it is destroyed after it. Each stream's data callback owns a
    // proxy taken from this mixer.
    pennon_core::backend::audio::AudioMixer mixer_;
    std::optional<std::string> chosen_device_;
    FailedDevice last_failed_device_;
    StreamConfig config_;
    std::optional<pennon_platform::Instant> retry_at_;
    // Replacing the pointer destroys the old stream, which for SDL closes its device.
    OutputStream stream_;
    // The stream's error callback owns a share too, so the flag exists for as long as the callback
    // does.
    std::shared_ptr<std::atomic<bool>> stream_failed_;
    // The watcher holds this weakly: dropping the last strong pointer is what ends its thread.
    std::shared_ptr<std::atomic<bool>> default_changed_;
    // Lock its mutex around each change of the name, because the watcher reads it from its own
    // thread.
    std::shared_ptr<CurrentDevice> current_device_;
    bool watching_ = false;
    bool paused_ = false;
    SampleFormat sample_format_ = SampleFormat::F32;
};

}  // namespace pennon_frontend::audio

/*
 * Plays sound by feeding one mixer into one stream on an output device, and moves to another
 * device when the stream fails or the default output changes. make chooses the device, starts the
 * stream and creates the two shared flags that report those events. tick polls the flags and calls
 * move_to, which builds a new stream on the same mixer, so registered and playing sounds carry
 * over. The sound methods go straight to the mixer and don't touch the device. A move happens only
 * inside tick, so it has to be called regularly.
 */
#include "frontend-utils/audio/device_backend.hpp"

#include "base/log.hpp"
#include "base/try.hpp"

namespace pennon_frontend::audio {
namespace {

constexpr const char* kBackendTarget = "pennon_frontend::backends::audio";
constexpr auto kRetryPause = std::chrono::seconds(5);

std::string shown_name(const std::optional<std::string>& name) { return name ? *name : "(unnamed)"; }

}  // namespace

namespace ab = pennon_core::backend::audio;

DeviceAudioBackend::DeviceAudioBackend(std::shared_ptr<AudioPlatform> platform, std::uint16_t channels,
                                       std::uint32_t rate)
    : platform_(std::move(platform)), mixer_(static_cast<std::uint8_t>(channels), rate) {}

// The stream was built on mixer_, so it is dropped before any member is destroyed.
DeviceAudioBackend::~DeviceAudioBackend() { stream_.reset(); }

std::expected<std::unique_ptr<DeviceAudioBackend>, DeviceAudioError> DeviceAudioBackend::make(
    std::optional<std::string> chosen_device, std::shared_ptr<AudioPlatform> platform) {
    using Kind = DeviceAudioError::Kind;
    // A chosen device that isn't found is no error: the default output takes its place, and only a
    // missing default fails with NoDevices.
    std::optional<DeviceHandle> device;
    if (chosen_device) device = find_output_device(*platform, *chosen_device);
    if (!device) device = platform->default_output_device();
    if (!device) return std::unexpected(DeviceAudioError{Kind::NoDevices, {}, {}});
    const std::optional<std::string> name = platform->device_name(*device);

    // A device found by name never follows the default, even when it is it.
    bool follows_default = false;
    // Devices are compared by name. If "A" was chosen but is absent and the default "B" is used,
    // the names "B" and "B" match and the backend follows the default. A device without a name
    // does not follow it.
    if (!(name && chosen_device && *name == *chosen_device))
        if (auto d = platform->default_output_device())
            if (auto default_name = platform->device_name(*d); default_name && name)
                follows_default = *default_name == *name;

    auto device_config = platform->default_output_config(*device);
    if (!device_config) return std::unexpected(DeviceAudioError{Kind::DefaultConfig, {}, device_config.error()});

    std::unique_ptr<DeviceAudioBackend> b(
        new DeviceAudioBackend(platform, device_config->channels, device_config->sample_rate));
    b->chosen_device_ = std::move(chosen_device);
    b->config_ = StreamConfig{device_config->channels, device_config->sample_rate, std::nullopt};
    b->sample_format_ = device_config->format;
    PENNON_INFO(kBackendTarget, "Audio output: {} ({} channels, {} Hz, follows the system default: {})",
                shown_name(name), b->config_.channels, b->config_.sample_rate, follows_default);

    // Shared ownership lets the stream and the watcher hold their flags independently of the
    // backend's own lifetime.
    b->stream_failed_ = std::make_shared<std::atomic<bool>>(false);
    auto stream =
        PENNON_TRY(build_stream(*platform, *device, b->config_, b->sample_format_, b->mixer_, b->stream_failed_));
    b->stream_ = std::move(stream);
    if (auto started = b->stream_->play(); !started)
        return std::unexpected(DeviceAudioError{Kind::PlayStream, {}, started.error()});

    b->default_changed_ = std::make_shared<std::atomic<bool>>(false);
    b->current_device_ = std::make_shared<CurrentDevice>();
    b->current_device_->name = name;
    if (follows_default) watch_default(platform, b->default_changed_, b->current_device_, b->chosen_device_);
    b->watching_ = follows_default;
    return b;
}

// Tries to put the sound on the given device and returns whether it did. Until the new stream is
// built and, unless paused, started, the old one stays in place, so a failed move changes nothing
// but the record of the failed device.
bool DeviceAudioBackend::move_to(const DeviceHandle& device) {
    const std::optional<std::string> name = platform_->device_name(device);
    // Reuses the channels, rate and sample format found in make, because the mixer was created for
    // that channel count and rate.
    auto stream = build_stream(*platform_, device, config_, sample_format_, mixer_, stream_failed_);
    if (!stream) {
        FailedDevice failed = name ? FailedDevice(*name) : FailedDevice(Unnamed{});
        // Retries repeat every few seconds, so the same device is warned about only once in a row.
        if (last_failed_device_ != failed)
            PENNON_WARN(kBackendTarget, "Couldn't move the sound to the new output {}: {}", shown_name(name),
                        stream.error().display());
        last_failed_device_ = std::move(failed);
        return false;
    }
    // While paused, the new stream is left unstarted; play starts it later.
    if (!paused_)
        if (auto started = (*stream)->play(); !started) {
            PENNON_WARN(kBackendTarget, "Couldn't start the sound on the new output: {}", started.error());
            return false;
        }
    const bool chosen = name && chosen_device_ && *name == *chosen_device_;
    PENNON_INFO(kBackendTarget, "Sound moved to the output {}{}", shown_name(name), chosen ? " (the chosen one)" : "");
    // The old stream is destroyed by this assignment, before the flags are cleared, so a failure
    // it reported doesn't trigger another move.
    stream_ = std::move(*stream);
    last_failed_device_ = std::monostate{};
    stream_failed_->store(false);
    default_changed_->store(false);
    retry_at_.reset();
    {
        // The watcher holds the same CurrentDevice, so the name is changed under its lock.
        std::lock_guard lock(current_device_->mutex);
        current_device_->name = name;
    }
    // Sound on the chosen device ignores the default. Once it lands elsewhere, the watcher is
    // started, and watching_ keeps a later move from starting a second one.
    if (!chosen && !watching_) {
        watching_ = true;
        watch_default(platform_, default_changed_, current_device_, chosen_device_);
    }
    return true;
}

void DeviceAudioBackend::tick() {
    // Only a successful move clears these flags, so after a failed one the next ticks come through
    // here again and the pause below spaces out the attempts.
    if (!stream_failed_->load() && !default_changed_->load()) return;
    if (retry_at_ && pennon_platform::now() < *retry_at_) return;
    // The chosen device is tried first on every attempt, so the sound returns to it if it is back
    // by then; the default output is the fallback.
    if (chosen_device_)
        if (auto d = find_output_device(*platform_, *chosen_device_))
            if (move_to(*d)) return;
    if (auto d = platform_->default_output_device())
        if (move_to(*d)) return;
    retry_at_ = pennon_platform::now() + kRetryPause;
}

void DeviceAudioBackend::play() {
    // Recorded before the stream is asked, so a later move follows the wish to play even if this
    // call fails.
    paused_ = false;
    if (auto r = stream_->play(); !r) PENNON_WARN(kBackendTarget, "Couldn't resume the audio stream: {}", r.error());
}

void DeviceAudioBackend::pause() {
    paused_ = true;
    if (auto r = stream_->pause(); !r) PENNON_WARN(kBackendTarget, "Couldn't pause the audio stream: {}", r.error());
}

std::optional<ab::SoundHandle> DeviceAudioBackend::register_sound(const swf::types::Sound& sound) {
    return mixer_.register_sound(sound);
}
std::expected<ab::SoundHandle, ab::decoders::Error> DeviceAudioBackend::register_mp3(
    std::span<const std::uint8_t> data) {
    return mixer_.register_mp3(data);
}
void DeviceAudioBackend::unregister_sound(ab::SoundHandle sound) { mixer_.unregister_sound(sound); }
std::expected<ab::SoundInstanceHandle, ab::decoders::Error> DeviceAudioBackend::start_sound(
    ab::SoundHandle sound, const swf::types::SoundInfo& settings) {
    // Without a transform this is the same mixer call as start_sound_transformed, with nullopt in
    // its place.
    return mixer_.start_sound_transformed(sound, settings, std::nullopt);
}
std::expected<ab::SoundInstanceHandle, ab::decoders::Error> DeviceAudioBackend::start_sound_transformed(
    ab::SoundHandle sound, const swf::types::SoundInfo& settings, const ab::MixTransform& transform) {
    return mixer_.start_sound_transformed(sound, settings, transform);
}
std::expected<ab::SoundInstanceHandle, ab::decoders::Error> DeviceAudioBackend::start_stream_transformed(
    const pennon_common::tag_utils::SwfSlice& clip_data, const swf::types::SoundStreamHead& head,
    const ab::MixTransform& transform) {
    return mixer_.start_stream_transformed(clip_data, head, transform);
}
std::expected<ab::SoundInstanceHandle, ab::decoders::Error> DeviceAudioBackend::start_stream(
    const pennon_common::tag_utils::SwfSlice& clip_data, const swf::types::SoundStreamHead& head) {
    return mixer_.start_stream_transformed(clip_data, head, std::nullopt);
}
std::expected<ab::SoundInstanceHandle, ab::decoders::Error> DeviceAudioBackend::start_substream(
    const pennon_common::Substream& substream, const ab::SoundStreamInfo& info) {
    return mixer_.start_substream(substream, info);
}
void DeviceAudioBackend::stop_sound(ab::SoundInstanceHandle instance) { mixer_.stop_sound(instance); }
void DeviceAudioBackend::stop_all_sounds() { mixer_.stop_all_sounds(); }
std::optional<double> DeviceAudioBackend::get_sound_position(ab::SoundInstanceHandle instance) {
    return mixer_.get_sound_position(instance);
}
std::optional<double> DeviceAudioBackend::get_sound_duration(ab::SoundHandle sound) {
    return mixer_.get_sound_duration(sound);
}
std::optional<std::uint32_t> DeviceAudioBackend::get_sound_size(ab::SoundHandle sound) {
    return mixer_.get_sound_size(sound);
}
std::optional<swf::types::SoundFormat> DeviceAudioBackend::get_sound_format(ab::SoundHandle sound) {
    return mixer_.get_sound_format(sound);
}
void DeviceAudioBackend::set_sound_transform(ab::SoundInstanceHandle instance, const ab::MixTransform& transform) {
    mixer_.set_sound_transform(instance, transform);
}
std::optional<std::pair<float, float>> DeviceAudioBackend::get_sound_peak(ab::SoundInstanceHandle instance) {
    return mixer_.get_sound_peak(instance);
}
float DeviceAudioBackend::volume() { return mixer_.volume(); }
void DeviceAudioBackend::set_volume(float volume) { mixer_.set_volume(volume); }
std::array<std::array<float, 2>, 1024> DeviceAudioBackend::get_sample_history() { return mixer_.get_sample_history(); }
bool DeviceAudioBackend::is_sound_playing(ab::SoundInstanceHandle instance) {
    // The mixer reports a position only for an instance it still knows, so having one is taken as
    // playing.
    return mixer_.get_sound_position(instance).has_value();
}

}  // namespace pennon_frontend::audio

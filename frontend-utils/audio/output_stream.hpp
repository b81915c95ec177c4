#pragma once
// The layer between the device audio backend and the platform: finding a
// device by name, output streams that pull the mixer's frames in the device's
// format, and the thread that notices a change of the system's default output.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/audio/mixer.hpp"
#include "frontend-utils/audio/platform.hpp"

namespace pennon_frontend::audio {

struct DeviceAudioError {
    enum class Kind : std::uint8_t { NoDevices, DefaultConfig, UnsupportedSampleFormat, PlayStream, BuildStream };
    Kind kind = Kind::NoDevices;
    SampleFormat format = SampleFormat::F32;  // UnsupportedSampleFormat
    PlatformError platform_error;             // not part of the text
    std::string display() const;
};

using OutputStream = std::unique_ptr<PlatformStream>;

// The current device's name, shared with the watcher.
struct CurrentDevice {
    std::mutex mutex;
    std::optional<std::string> name;
};

// The first output device with exactly this name, in the platform's order.
std::optional<DeviceHandle> find_output_device(AudioPlatform& platform, const std::string& name);

// Opens a stopped stream on the device. Its error callback raises `failed`.
std::expected<OutputStream, DeviceAudioError> build_stream(AudioPlatform& platform, const DeviceHandle& device,
                                                           const StreamConfig& config, SampleFormat format,
                                                           const pennon_core::backend::audio::AudioMixer& mixer,
                                                           std::shared_ptr<std::atomic<bool>> failed);

// Starts the "audio output watch" thread, which raises `changed` when the
// system's default output is neither the current nor the chosen device. It
// ends once `changed` is gone.
void watch_default(std::shared_ptr<AudioPlatform> platform, std::weak_ptr<std::atomic<bool>> changed,
                   std::shared_ptr<CurrentDevice> current, std::optional<std::string> chosen);

// The data callbacks' conversions, for a buffer of 16-bit samples mixed in place.
void signed_to_unsigned_16(std::span<std::int16_t> samples);

}  // namespace pennon_frontend::audio

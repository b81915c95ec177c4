#pragma once
// The few operations the sound output needs of the platform's audio layer,
// behind an interface so that device lists, losses and refusals can be faked.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend-utils/audio/platform_error.hpp"
#include "platform/clock.hpp"

namespace pennon_frontend::audio {

// A device as the platform names it, and whether it was obtained as the
// system's default output (the platform then follows the default itself).
struct DeviceHandle {
    std::uint32_t id = 0;
    bool is_default = false;
    bool operator==(const DeviceHandle&) const = default;
};

enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };
std::string_view sample_format_name(SampleFormat format);

struct DeviceInfo {
    std::uint32_t id = 0;
    bool can_output = true;
    std::optional<std::string> name;
};

// A device's own output configuration.
struct DeviceConfig {
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 44100;
    SampleFormat format = SampleFormat::F32;
};

// What a stream is opened with; no buffer size asks for the platform's default.
struct StreamConfig {
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 44100;
    std::optional<std::uint32_t> buffer_size;
};

// Fills the whole buffer (interleaved whole frames in the stream's format).
// Runs on the platform's audio thread: it must not allocate.
using DataCallback = std::function<void(std::span<std::byte>)>;
using ErrorCallback = std::function<void(const std::string&)>;

class PlatformStream {
public:
    virtual ~PlatformStream() = default;
    virtual std::expected<void, PlatformError> play() = 0;
    virtual std::expected<void, PlatformError> pause() = 0;
};

class AudioPlatform {
public:
    virtual ~AudioPlatform() = default;
    virtual std::expected<std::vector<DeviceInfo>, PlatformError> devices() = 0;
    virtual std::optional<std::string> device_name(const DeviceHandle& device) = 0;
    // The system's default output device, marked as such; none when there is none.
    virtual std::optional<DeviceHandle> default_output_device() = 0;
    virtual std::expected<DeviceConfig, PlatformError> default_output_config(const DeviceHandle& device) = 0;
    // The stream comes back stopped.
    virtual std::expected<std::unique_ptr<PlatformStream>, PlatformError> open_stream(const DeviceHandle& device,
                                                                                      const StreamConfig& config,
                                                                                      SampleFormat format,
                                                                                      DataCallback data,
                                                                                      ErrorCallback error) = 0;
    // The watcher's pause between looks at the default output.
    virtual void sleep(pennon_platform::Duration time) = 0;
    // A thread of the caller's that used the platform ends: what the platform
    // keeps for that thread goes with it.
    virtual void thread_ends() {}
};

// SDL2's audio: its device list and names, its default output, its
// device-removed event as the stream's error callback.
std::shared_ptr<AudioPlatform> sdl_audio_platform();

}  // namespace pennon_frontend::audio

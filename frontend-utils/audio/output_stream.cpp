/*
 * Builds output streams whose callbacks pull mixed samples in the device's format, and runs a
 * thread that polls the system's default output. Both report back through shared atomic flags and
 * do no switching themselves: a stream error raises one, a changed default the other. The owner
 * has to read the flags and act on them.
 */
#include "frontend-utils/audio/output_stream.hpp"

#include <fmt/format.h>

#include <cstring>
#include <system_error>
#include <thread>

#include "base/log.hpp"
#include "platform/thread.hpp"

namespace pennon_frontend::audio {
namespace {

constexpr const char* kAudioTarget = "pennon_frontend::backends::audio";
// Bounds both how late a new default is noticed and how long the thread lingers after its flag is
// gone.
constexpr auto kWatchPause = std::chrono::seconds(2);

}  // namespace

// Indexed by the enumerator's value, so the table must keep SampleFormat's order: I24 is 2 and
// gives names[2].
std::string_view sample_format_name(SampleFormat format) {
    static constexpr std::string_view names[] = {"I8",  "I16", "I24", "I32", "I64", "U8",
                                                 "U16", "U32", "U64", "F32", "F64"};
    return names[static_cast<std::size_t>(format)];
}

std::string DeviceAudioError::display() const {
    switch (kind) {
        case Kind::NoDevices: return "No audio devices available";
        case Kind::DefaultConfig: return "Failed to get default output config";
        case Kind::UnsupportedSampleFormat:
            return fmt::format("Unsupported sample format {}", sample_format_name(format));
        case Kind::PlayStream: return "Couldn't play the audio stream";
        case Kind::BuildStream: return "Failed to construct audio stream";
    }
    return {};
}

// Flipping the top bit adds 32768 modulo 65536, which moves silence to the middle of the unsigned
// range: -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535.
void signed_to_unsigned_16(std::span<std::int16_t> samples) {
    for (auto& s : samples) s = static_cast<std::int16_t>(static_cast<std::uint16_t>(s) ^ 0x8000u);
}

// A failed listing and an unknown name both give nullopt. The handle is not marked as default, so
// the stream stays with this device.
std::optional<DeviceHandle> find_output_device(AudioPlatform& platform, const std::string& name) {
    auto listed = platform.devices();
    if (!listed) return std::nullopt;
    for (const auto& d : *listed)
        if (d.can_output && d.name && *d.name == name) return DeviceHandle{d.id, false};
    return std::nullopt;
}

std::expected<OutputStream, DeviceAudioError> build_stream(AudioPlatform& platform, const DeviceHandle& device,
                                                           const StreamConfig& config, SampleFormat format,
                                                           const pennon_core::backend::audio::AudioMixer& mixer,
                                                           std::shared_ptr<std::atomic<bool>> failed) {
    DataCallback data;
    switch (format) {
        case SampleFormat::F32:
            // Each callback owns its proxy, taken here, so the mixer reference is not used after
            // this function returns.
            data = [proxy = mixer.proxy()](std::span<std::byte> bytes) mutable {
                proxy.mix(std::span(reinterpret_cast<float*>(bytes.data()), bytes.size() / sizeof(float)));
            };
            break;
        case SampleFormat::I16:
            data = [proxy = mixer.proxy()](std::span<std::byte> bytes) mutable {
                proxy.mix(std::span(reinterpret_cast<std::int16_t*>(bytes.data()), bytes.size() / 2));
            };
            break;
        case SampleFormat::U16:
            data = [proxy = mixer.proxy()](std::span<std::byte> bytes) mutable {
                std::span samples(reinterpret_cast<std::int16_t*>(bytes.data()), bytes.size() / 2);
                // The mixer writes signed samples, so the conversion has to follow the mix, in the
                // same buffer.
                proxy.mix(samples);
                signed_to_unsigned_16(samples);
            };
            break;
        // Refused before a device is opened, even for formats such as I32 that SDL could play.
        default: return std::unexpected(DeviceAudioError{DeviceAudioError::Kind::UnsupportedSampleFormat, format, {}});
    }
    // May run on a platform thread, so it only raises the flag and logs.
    ErrorCallback error = [failed = std::move(failed)](const std::string& text) {
        failed->store(true);
        PENNON_ERROR(kAudioTarget, "Audio stream error: {}", text);
    };
    auto stream = platform.open_stream(device, config, format, std::move(data), std::move(error));
    if (!stream) return std::unexpected(DeviceAudioError{DeviceAudioError::Kind::BuildStream, format, stream.error()});
    return std::move(*stream);
}

void watch_default(std::shared_ptr<AudioPlatform> platform, std::weak_ptr<std::atomic<bool>> changed,
                   std::shared_ptr<CurrentDevice> current, std::optional<std::string> chosen) {
    // std::thread throws when no thread can be started; sound then plays on without the watch.
    try {
        std::thread([platform = std::move(platform), changed = std::move(changed), current = std::move(current),
                     chosen = std::move(chosen)] {
            (void)pennon_platform::set_current_thread_name("audio output watch");
            for (;;) {
                platform->sleep(kWatchPause);
                // The strong pointer lasts for one round only, so the thread does not keep the
                // flag alive while it sleeps.
                auto flag = changed.lock();
                if (!flag) {
                    platform->thread_ends();
                    return;
                }
                auto device = platform->default_output_device();
                // No default or no name says nothing about a change, so the next round looks
                // again.
                if (!device) continue;
                auto name = platform->device_name(*device);
                if (!name) continue;
                bool change;
                {
                    std::lock_guard lock(current->mutex);
                    // With current and chosen both "Headset", a default of "Speakers" is no
                    // change: the user's choice holds. If "Headset" was chosen but "HDMI" is
                    // current, any default except "HDMI" counts. With no current name, every named
                    // default counts.
                    change = !((current->name && *current->name == *name) ||
                               (current->name && chosen && *current->name == *chosen));
                }
                if (change) flag->store(true);
            }
        }).detach();
    } catch (const std::system_error& e) {
        PENNON_WARN(kAudioTarget, "Couldn't watch the audio output for changes: {}", e.what());
    }
}

}  // namespace pennon_frontend::audio

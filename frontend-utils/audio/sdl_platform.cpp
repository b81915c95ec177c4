// The audio platform over SDL2. SDL names devices by their place in its list
// and opens them by name; the default output is opened without a name, so SDL
// follows the system's default by itself.
#include <SDL2/SDL.h>

#include <mutex>
#include <thread>

#include "base/try.hpp"
#include "frontend-utils/audio/platform.hpp"

namespace pennon_frontend::audio {
namespace {

// The handle of a default output that SDL names but does not list.
constexpr std::uint32_t kSdlUnlistedDefault = 0xFFFFFFFFu;

// The static runs SDL's initialisation once, on first use, even with several threads calling. A
// failure is remembered too: later calls return false without another try.
bool sdl_audio_ready() {
    static const bool ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return ready;
}

// The SYS constants mean the machine's own byte order, which is what the mixer callbacks write.
// Samples in the opposite order give nullopt.
std::optional<SampleFormat> from_sdl_format(SDL_AudioFormat f) {
    switch (f) {
        case AUDIO_S8: return SampleFormat::I8;
        case AUDIO_U8: return SampleFormat::U8;
        case AUDIO_S16SYS: return SampleFormat::I16;
        case AUDIO_U16SYS: return SampleFormat::U16;
        case AUDIO_S32SYS: return SampleFormat::I32;
        case AUDIO_F32SYS: return SampleFormat::F32;
        default: return std::nullopt;
    }
}

// The inverse of from_sdl_format, over the same six pairs. I24, I64, U32, U64 and F64 have no SDL
// counterpart, and open_stream turns their nullopt into NoSuchFormat.
std::optional<SDL_AudioFormat> to_sdl_format(SampleFormat f) {
    switch (f) {
        case SampleFormat::I8: return AUDIO_S8;
        case SampleFormat::U8: return AUDIO_U8;
        case SampleFormat::I16: return AUDIO_S16SYS;
        case SampleFormat::U16: return AUDIO_U16SYS;
        case SampleFormat::I32: return AUDIO_S32SYS;
        case SampleFormat::F32: return AUDIO_F32SYS;
        default: return std::nullopt;
    }
}

// SDL reports zeros for what a driver does not tell.
DeviceConfig config_of(const SDL_AudioSpec& spec) {
    // Starts from DeviceConfig's defaults and replaces only what was reported: a frequency of
    // 48000 with zero channels and format gives 2 channels, 48000 Hz, F32. A format without a
    // counterpart also leaves F32.
    DeviceConfig c;
    if (spec.channels) c.channels = spec.channels;
    if (spec.freq > 0) c.sample_rate = static_cast<std::uint32_t>(spec.freq);
    if (spec.format)
        if (auto f = from_sdl_format(spec.format)) c.format = *f;
    return c;
}

// Gives nullopt both when the call fails and when it succeeds without a name. A caller that wants
// the default's configuration passes a spec to be filled by the same call.
std::optional<std::string> sdl_default_name(SDL_AudioSpec* spec) {
    char* name = nullptr;
    SDL_AudioSpec ignored{};
    if (SDL_GetDefaultAudioInfo(&name, spec ? spec : &ignored, 0) != 0) return std::nullopt;
    std::optional<std::string> out;
    if (name) out = name;
    // SDL allocated the name for the caller, so it is freed here, after the copy; freeing null
    // does nothing.
    SDL_free(name);
    return out;
}

class SdlStream;

// Streams by SDL device id, for the device-removed event.
struct SdlStreams {
    // Guards both the list and the watching flag.
    std::mutex mutex;
    // The pointers do not own their streams; each stream removes its entry in its destructor.
    std::vector<std::pair<SDL_AudioDeviceID, SdlStream*>> open;
    bool watching = false;
};

// Never destroyed: SDL calls the device-removed watch from its own threads,
// which may still run while the process's statics are torn down.
SdlStreams& sdl_streams() {
    static auto* streams = new SdlStreams;
    return *streams;
}

// SDL keeps this object's address as callback data and the list keeps it too, so a stream must not
// move once opened.
class SdlStream final : public PlatformStream {
public:
    SdlStream(DataCallback data, ErrorCallback error) : data_(std::move(data)), error_(std::move(error)) {}
    // The entry goes first, under the lock, so a removal event can no longer reach this stream.
    // Closing the device then ends the calls to fill before data_ is destroyed. A stream that
    // failed to open has no entry and a zero id, so both steps do nothing.
    ~SdlStream() override {
        {
            auto& s = sdl_streams();
            std::lock_guard lock(s.mutex);
            std::erase_if(s.open, [this](const auto& p) { return p.second == this; });
        }
        if (device_) SDL_CloseAudioDevice(device_);
    }
    std::expected<void, PlatformError> open(const char* name, const SDL_AudioSpec& want) {
        SDL_AudioSpec got{};
        SDL_AudioSpec w = want;
        w.callback = &SdlStream::fill;
        w.userdata = this;
        // A null name opens the default output. The final 0 allows no deviation from the wanted
        // spec, so SDL converts where the hardware differs and fill gets exactly the requested
        // format. SDL opens devices paused, which gives the stopped stream that open_stream
        // promises.
        device_ = SDL_OpenAudioDevice(name, 0, &w, &got, 0);
        if (!device_) return std::unexpected(PlatformError::platform(SDL_GetError()));
        auto& s = sdl_streams();
        std::lock_guard lock(s.mutex);
        s.open.emplace_back(device_, this);
        // One watch serves all streams; a second would report each removal twice.
        if (!s.watching) {
            s.watching = true;
            SDL_AddEventWatch(&SdlStream::on_event, nullptr);
        }
        return {};
    }
    std::expected<void, PlatformError> play() override {
        // 0 means unpause. SDL returns nothing here, so play and pause always report success.
        SDL_PauseAudioDevice(device_, 0);
        return {};
    }
    std::expected<void, PlatformError> pause() override {
        SDL_PauseAudioDevice(device_, 1);
        return {};
    }

private:
    // Runs on SDL's audio thread. SDL needs a plain function, so the stream comes back through
    // userdata; len counts bytes, not samples.
    static void fill(void* self, Uint8* stream, int len) {
        static_cast<SdlStream*>(self)->data_(
            std::span<std::byte>(reinterpret_cast<std::byte*>(stream), static_cast<std::size_t>(len)));
    }
    static int on_event(void*, SDL_Event* e) {
        if (e->type != SDL_AUDIODEVICEREMOVED || e->adevice.iscapture) return 0;
        auto& s = sdl_streams();
        // Held while error_ runs, so the stream cannot be destroyed in the middle of the call. For
        // the same reason an error callback must not open or destroy a stream: both take this
        // mutex.
        std::lock_guard lock(s.mutex);
        for (auto& [id, stream] : s.open)
            if (id == e->adevice.which) stream->error_("The requested device is no longer available");
        return 0;
    }

    DataCallback data_;
    ErrorCallback error_;
    SDL_AudioDeviceID device_ = 0;
};

class SdlPlatform final : public AudioPlatform {
public:
    // An id is the device's place in SDL's list at this moment and may mean another device once
    // the list is rebuilt. Only outputs are asked for, so can_output keeps its default of true. No
    // devices is an empty list, not an error.
    std::expected<std::vector<DeviceInfo>, PlatformError> devices() override {
        if (!sdl_audio_ready()) return std::unexpected(PlatformError::platform(SDL_GetError()));
        const int n = SDL_GetNumAudioDevices(0);
        if (n < 0) return std::unexpected(PlatformError::platform(SDL_GetError()));
        std::vector<DeviceInfo> out;
        for (int i = 0; i < n; ++i) {
            DeviceInfo d;
            d.id = static_cast<std::uint32_t>(i);
            // A nameless device stays in the list, but find_output_device passes over it.
            if (const char* name = SDL_GetAudioDeviceName(i, 0)) d.name = name;
            out.push_back(std::move(d));
        }
        return out;
    }
    std::optional<std::string> device_name(const DeviceHandle& device) override {
        if (!sdl_audio_ready()) return std::nullopt;
        // Must come before the lookup, because this id is a marker and not a place in the list.
        if (device.id == kSdlUnlistedDefault) return sdl_default_name(nullptr);
        const char* name = SDL_GetAudioDeviceName(static_cast<int>(device.id), 0);
        if (!name) return std::nullopt;
        return std::string(name);
    }
    // With "HDMI" and "Speakers" listed, a default called "Speakers" gives id 1, and one called
    // "Virtual" gives the unlisted marker. If SDL names no default, the result is id 0. All three
    // are marked as default, so open_stream passes SDL no name.
    std::optional<DeviceHandle> default_output_device() override {
        auto listed = devices();
        if (!listed) return std::nullopt;
        if (auto name = sdl_default_name(nullptr)) {
            for (const auto& d : *listed)
                if (d.name == name) return DeviceHandle{d.id, true};
            return DeviceHandle{kSdlUnlistedDefault, true};
        }
        // Drivers that do not say which device is the default (dummy, disk)
        // play on their first device.
        if (listed->empty()) return std::nullopt;
        return DeviceHandle{listed->front().id, true};
    }
    std::expected<DeviceConfig, PlatformError> default_output_config(const DeviceHandle& device) override {
        if (!sdl_audio_ready()) return std::unexpected(PlatformError::platform(SDL_GetError()));
        SDL_AudioSpec spec{};
        if (device.id == kSdlUnlistedDefault) {
            if (!sdl_default_name(&spec)) return std::unexpected(PlatformError::platform(SDL_GetError()));
        } else if (SDL_GetAudioDeviceSpec(static_cast<int>(device.id), 0, &spec) != 0) {
            return std::unexpected(PlatformError::platform(SDL_GetError()));
        }
        return config_of(spec);
    }
    std::expected<std::unique_ptr<PlatformStream>, PlatformError> open_stream(const DeviceHandle& device,
                                                                              const StreamConfig& config,
                                                                              SampleFormat format, DataCallback data,
                                                                              ErrorCallback error) override {
        if (!sdl_audio_ready()) return std::unexpected(PlatformError::platform(SDL_GetError()));
        auto sdl_format = to_sdl_format(format);
        if (!sdl_format) return std::unexpected(PlatformError::of(PlatformError::Kind::NoSuchFormat));
        std::optional<std::string> name;
        // SDL opens by name, so the id is turned back into one here; an id that no longer has a
        // name means the device has gone.
        if (!device.is_default) {
            name = device_name(device);
            if (!name) return std::unexpected(PlatformError::of(PlatformError::Kind::DeviceGone));
        }
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(config.sample_rate);
        want.format = *sdl_format;
        want.channels = static_cast<Uint8>(config.channels);
        want.samples = static_cast<Uint16>(config.buffer_size.value_or(0));  // 0: SDL's default
        // Allocated before opening, because SDL is given the stream's final address. If open
        // fails, the unique_ptr destroys the stream.
        auto stream = std::make_unique<SdlStream>(std::move(data), std::move(error));
        PENNON_TRY_VOID(stream->open(name ? name->c_str() : nullptr, want));
        return stream;
    }
    void sleep(pennon_platform::Duration time) override { std::this_thread::sleep_for(time); }
    // SDL frees a thread's own storage (its error text) only for its own
    // threads; others must ask before they end.
    void thread_ends() override { SDL_TLSCleanup(); }
};

}  // namespace

// One platform for the whole process, made on the first call and shared by its callers.
std::shared_ptr<AudioPlatform> sdl_audio_platform() {
    static const std::shared_ptr<AudioPlatform> platform = std::make_shared<SdlPlatform>();
    return platform;
}

}  // namespace pennon_frontend::audio

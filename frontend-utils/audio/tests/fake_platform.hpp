/*
 * Keeps a device list in memory and hands out streams that store the backend's callbacks, so a
 * test can ask for sound or report an error by calling them through last(). One mutex guards the
 * lists, because a backend's watcher may query the platform from its own thread while the test
 * changes it. A stream enters the list when opened and removes itself when destroyed, so the
 * platform must outlive its streams.
 */
#pragma once
// An audio platform whose devices, default output and refusals a test sets,
// with streams whose callbacks the test drives and a watcher sleep on the
// manual clock.
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "frontend-utils/audio/platform.hpp"

namespace pennon_frontend::audio::testing {

struct FakeStream final : PlatformStream {
    DataCallback data;
    ErrorCallback error;
    std::uint32_t device = 0;
    bool playing = false;
    // Copied from the platform's set when the stream is opened; later changes to that set don't
    // reach it.
    bool refuse_play = false;
    std::expected<void, PlatformError> play() override {
        if (refuse_play) return std::unexpected(PlatformError::platform("play refused"));
        playing = true;
        return {};
    }
    std::expected<void, PlatformError> pause() override {
        playing = false;
        return {};
    }
    // Defined below the platform, whose members it needs and which is still incomplete here.
    ~FakeStream() override;
    struct FakePlatform* owner = nullptr;
};

struct FakePlatform final : AudioPlatform {
    std::mutex mutex;
    std::vector<DeviceInfo> listed;
    std::optional<std::uint32_t> default_id;
    std::map<std::uint32_t, DeviceConfig> configs;
    std::set<std::uint32_t> refuse_open;
    std::set<std::uint32_t> refuse_play;
    // Not owned: the unique_ptr given to the caller of open_stream owns the stream.
    std::vector<FakeStream*> streams;  // open ones, oldest first
    // Counts successful opens and never goes down, so a test can tell a new stream from an old
    // one.
    int opened = 0;
    bool listing_fails = false;

    void add(std::uint32_t id, std::optional<std::string> name, bool can_output = true) {
        std::lock_guard lock(mutex);
        listed.push_back({id, can_output, std::move(name)});
    }
    // Takes the device off the list, and the default with it if it was that one. Open streams stay
    // and no error is reported; a test calls the error callback itself.
    void unplug(std::uint32_t id) {
        std::lock_guard lock(mutex);
        std::erase_if(listed, [&](const DeviceInfo& d) { return d.id == id; });
        if (default_id == id) default_id.reset();
    }
    void set_default(std::optional<std::uint32_t> id) {
        std::lock_guard lock(mutex);
        default_id = id;
    }
    // The newest open stream, or null if there is none. The pointer is good only until its owner
    // drops the stream, so fetch it again after a move.
    FakeStream* last() {
        std::lock_guard lock(mutex);
        return streams.empty() ? nullptr : streams.back();
    }

    std::expected<std::vector<DeviceInfo>, PlatformError> devices() override {
        std::lock_guard lock(mutex);
        if (listing_fails) return std::unexpected(PlatformError::platform("no listing"));
        return listed;
    }
    std::optional<std::string> device_name(const DeviceHandle& device) override {
        std::lock_guard lock(mutex);
        for (const auto& d : listed)
            if (d.id == device.id) return d.name;
        return std::nullopt;
    }
    std::optional<DeviceHandle> default_output_device() override {
        std::lock_guard lock(mutex);
        if (!default_id) return std::nullopt;
        return DeviceHandle{*default_id, true};
    }
    std::expected<DeviceConfig, PlatformError> default_output_config(const DeviceHandle& device) override {
        std::lock_guard lock(mutex);
        if (auto c = configs.find(device.id); c != configs.end()) return c->second;
        return DeviceConfig{2, 44100, SampleFormat::F32};
    }
    std::expected<std::unique_ptr<PlatformStream>, PlatformError> open_stream(const DeviceHandle& device,
                                                                              const StreamConfig&, SampleFormat,
                                                                              DataCallback data,
                                                                              ErrorCallback error) override {
        std::lock_guard lock(mutex);
        // Refused before anything is counted or listed.
        if (refuse_open.contains(device.id)) return std::unexpected(PlatformError::platform("device busy"));
        auto s = std::make_unique<FakeStream>();
        s->data = std::move(data);
        s->error = std::move(error);
        s->device = device.id;
        s->refuse_play = refuse_play.contains(device.id);
        s->owner = this;
        streams.push_back(s.get());
        ++opened;
        return s;
    }
    // Sleeps until the manual clock has moved on by the time.
    void sleep(pennon_platform::Duration time) override {
        // Returns only once another thread has advanced the clock far enough.
        const auto until = pennon_platform::now() + time;
        while (pennon_platform::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

inline FakeStream::~FakeStream() {
    // The mutex isn't recursive, so a stream must not be destroyed while the platform's lock is
    // held.
    std::lock_guard lock(owner->mutex);
    std::erase(owner->streams, this);
}

}  // namespace pennon_frontend::audio::testing

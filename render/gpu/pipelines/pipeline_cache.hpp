#pragma once
// The on-disk pipeline cache of a device: the driver's compiled pipelines,
// read before the device is made (the layer seeds the device's cache with
// them) and written back when they grew, through a temporary file and a rename.
// The bytes are the driver's own: the driver checks them and sets aside data
// that isn't its cache for this adapter; this file never interprets them.
#include "platform/clock.hpp"
#include "render/webgpu/webgpu.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pennon_render_gpu {

// Data longer than this is neither used nor written.
inline constexpr std::uint64_t kPipelineCacheMaxBytes = 32u << 20;

// The file name of an adapter's cache; only Vulkan adapters have one.
std::optional<std::string> pipeline_cache_key(const pennon_webgpu::AdapterInfo& info);

// SipHash-1-3 with a zero key over the data's length (8 bytes, little endian) and its bytes.
std::uint64_t pipeline_cache_hash(std::span<const std::uint8_t> data);

// Removes temporary files of `path` left by writers that are gone: older than
// a minute, or a day when they carry this process's id. Errors are ignored.
void clean_up_pipeline_cache(const std::filesystem::path& path, std::uint32_t own_pid,
                             std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

// The file's bytes; nothing when it can't be read or is too long to use.
std::vector<std::uint8_t> read_pipeline_cache(const std::filesystem::path& path);

class PipelineCacheFile {
public:
    // The device's cache data as it is now.
    using Source = std::function<std::vector<std::uint8_t>()>;
    // The data the device holds now counts as saved, so an unchanged cache is never rewritten.
    PipelineCacheFile(std::filesystem::path path, Source source);

    // Writes the data when it grew, changed and is not too long; failures are logged.
    // `live_pipelines`: the device's count now, kept with a save.
    void save(std::uint64_t live_pipelines = 0);
    // Without waiting: a save is due (more pipelines than at the last save, and
    // none yet or the last one a minute ago); false while a save runs.
    bool may_have_grown(std::uint64_t live_pipelines);

    const std::filesystem::path& path() const { return path_; }
    std::uint64_t written_this_session() const;
    std::uint64_t saved_length() const;

private:
    std::filesystem::path path_;
    Source source_;
    mutable std::mutex lock_;
    std::uint64_t saved_length_ = 0;
    std::uint64_t saved_hash_ = 0;
    std::uint64_t written_ = 0;
    std::optional<pennon_platform::Instant> last_save_;
    std::uint64_t pipelines_at_save_ = 0;
};

}  // namespace pennon_render_gpu

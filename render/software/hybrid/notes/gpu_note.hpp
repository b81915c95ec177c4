#pragma once
// The GPU note: what the renderer keeps about one GPU, driver and memory
// across runs ("gpu-hung", and "gpu-step" for the blank-frame self-check).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid {

struct GpuNote {
    std::string gpu;  // the device key the note is about
    std::optional<float> gpu_fixed_ms;
    double work = 0.0;
    std::uint64_t saved = 0;  // Unix seconds of the last write
    float gpu_ms = 0.0f;
    float cpu_ms = 0.0f;
    std::uint32_t sessions = 0;
    std::uint32_t hang_count = 0;
    std::uint32_t step = 0;

    // "{back end} | {adapter} | {driver} | {driver information} | {GB} GB",
    // the machine's memory rounded to the nearest GiB.
    static std::string key(const pennon_webgpu::AdapterInfo& info, std::uint64_t machine_memory);

    // None when the text is not a whole note.
    static std::optional<GpuNote> parse(std::string_view text);
    std::string text() const;

    // None when the file is missing or unreadable.
    static std::optional<GpuNote> read(const std::filesystem::path& path);
    std::expected<void, std::error_code> write(const std::filesystem::path& path) const;

    // True, recording the path, the first time this process asks about it.
    static bool first_in_process(const std::filesystem::path& path);

    friend bool operator==(const GpuNote&, const GpuNote&) = default;
};

// "{year}-{month}-{day}" of a Unix time in seconds, "1970-01-01" for 0.
std::string date(std::uint64_t unix_seconds);

// The machine's Unix time in seconds (0 before 1970) and milliseconds.
std::uint64_t unix_seconds_now();
std::uint64_t unix_ms_now();

}  // namespace pennon_render_software::hybrid

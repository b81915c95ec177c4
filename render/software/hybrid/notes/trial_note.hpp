#pragma once
// The trial note ("gpu-trial", and "gpu-advanced-trial"): crashes counted in
// a trial of the GPU's first frames, the runs still held on the CPU, and the
// open trial window of a run that is drawing its first GPU frames.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace pennon_render_software::hybrid::gpu_trial {

// Runs held after `strikes` crashes: 0, then 1, 2, 4 ... up to 64.
std::uint32_t cap(std::uint32_t strikes);

struct Note {
    std::string key;
    std::uint32_t strikes = 0;
    std::uint32_t held = 0;
    // Unix ms at which a trial window was opened and the process id.
    std::optional<std::pair<std::uint64_t, std::uint32_t>> open;

    // None when the note is unreadable; older field names are taken too.
    static std::optional<Note> parse(std::string_view text);
    std::string text() const;
    friend bool operator==(const Note&, const Note&) = default;
};

// The note written through a temporary file and a rename.
std::expected<void, std::error_code> write_atomic(const std::filesystem::path& path, std::string_view text);

// "app {} | gpu {} | driver {} | os {}".
std::string trial_key(std::string_view app_build, std::string_view adapter_name, std::string_view driver_info,
                      std::string_view system);

}  // namespace pennon_render_software::hybrid::gpu_trial

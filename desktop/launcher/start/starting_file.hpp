#pragma once
// The marker files through which a started player says its window showed.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace pennon_launcher::starting_file {

// "starting" in the launcher's folder; none without one.
std::optional<std::filesystem::path> folder();

// Removes the folder's entries older than 60 seconds, once per process.
void sweep_once(const std::filesystem::path& folder);
// The sweep itself, against `now`.
void sweep(const std::filesystem::path& folder, std::filesystem::file_time_type now);

// Makes the empty marker "{pid}-{start id}" in `folder`; none on any failure.
std::optional<std::filesystem::path> make(const std::filesystem::path& folder, std::uint64_t start_id);

}  // namespace pennon_launcher::starting_file

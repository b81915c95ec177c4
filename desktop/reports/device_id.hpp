#pragma once
// The device id of every report: 32 hex digits hashed from the machine's id
// ("/etc/machine-id"), else from a random id kept as "device-id" in the
// configuration folder. Computed once per process, when first wanted.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace pennon_reports::device_id {

// The process's id; the first call decides it, with `folder` as the place of
// the kept random id (none: a new random id kept in memory only).
std::string device_id(const std::optional<std::filesystem::path>& folder);
// Decides the folder of the kept random id as device_id's first call would,
// without computing the id: that waits for its first use.
void choose_folder(const std::optional<std::filesystem::path>& folder);
// device_id with the parent folder of the reports folder.
std::string standard();

// The content of "device-id" in `folder` when it is non-blank text, else a
// new random id, kept there (0600, through a temporary file) when a folder is given.
std::string kept_random_id(const std::optional<std::filesystem::path>& folder);
std::string hex(std::span<const std::uint8_t, 16> bytes);

// The machine's id from `machine_id_file` when non-blank, else the kept random id.
std::string seed(const std::filesystem::path& machine_id_file, const std::optional<std::filesystem::path>& folder);
// The id of a seed (white space at both ends ignored).
std::string of_seed(std::string_view seed);

}  // namespace pennon_reports::device_id

#pragma once
// A kept body file read whole: mapped and copied once into its vector (no
// zero fill, no buffered stream), on huge pages when it is large.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pennon_navigator::cache {

// None when the file can't be opened, mapped or read.
std::optional<std::vector<std::uint8_t>> read_body_file(const std::filesystem::path& path);

}  // namespace pennon_navigator::cache

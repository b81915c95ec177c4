#pragma once
// Reads small system files (/proc, /sys, /etc) whole.
#include <optional>
#include <string>

namespace pennon_platform {

// The file's bytes, or none when it can't be opened or read. Reads at most
// `limit` bytes: these files are small and a bigger one is not what we expect.
std::optional<std::string> read_small_file(const std::string& path, std::size_t limit = 1 << 20);

}  // namespace pennon_platform

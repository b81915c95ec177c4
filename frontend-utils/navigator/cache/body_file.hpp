#pragma once
// A kept body file read whole as a read-only mapping that the body itself
// keeps: no copy, no zero fill. The cache replaces a file by renaming another
// over it and deletes by unlinking, so a mapped body keeps the bytes it was
// given for as long as it lives.
#include <filesystem>
#include <optional>

#include "core/backend/body.hpp"

namespace pennon_navigator::cache {

// None when the file can't be opened or mapped.
std::optional<pennon_core::Body> read_body_file(const std::filesystem::path& path);

}  // namespace pennon_navigator::cache

#pragma once
// The storage key of a local shared object: host part, "/", path part, "/",
// name part, from the asking movie's URL. The desktop storage keeps each key
// as a file path, so the key must come out the same every time, and a name
// that could cut or escape that path is refused.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_core::shared_object {

// The key, or none (with a log line, except for an empty local path).
std::optional<std::string> local_shared_object_key(std::string_view movie_url, std::string_view name,
                                                   std::optional<std::string_view> local_path, bool secure);

// The characters a name may not hold: the 14 of the format, and NUL and the
// other control characters, which a file system path cannot keep apart.
bool is_invalid_name_char(unsigned char c) noexcept;

}  // namespace pennon_core::shared_object

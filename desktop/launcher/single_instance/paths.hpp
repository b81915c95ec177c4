#pragma once
// Where the running launcher keeps its lock, socket and starting markers: a
// folder of the user's runtime directory that only the user may enter.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace pennon_launcher::single_instance {

// $XDG_RUNTIME_DIR/pennon-launcher; none when the variable isn't an absolute path.
std::optional<std::filesystem::path> launcher_folder();

// Makes the folder (with its ancestors) and keeps it at mode 0700. A folder
// that is a link, not a folder, or someone else's is refused.
std::expected<void, pennon::Error> make_private_folder(const std::filesystem::path& folder);

inline constexpr const char* lock_name = "launcher.lock";
inline constexpr const char* socket_name = "launcher.sock";

}  // namespace pennon_launcher::single_instance

#pragma once
// The user's folders: home, and the XDG base folders for configuration, data
// and caches (each falling back to its place under home).
#include <filesystem>
#include <optional>

namespace pennon_platform {

// HOME when set and not empty, else the account record's home folder.
std::optional<std::filesystem::path> home_folder();

// $XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_CACHE_HOME when set to an absolute
// path, else home/".config", home/".local/share", home/".cache".
std::optional<std::filesystem::path> config_home();
std::optional<std::filesystem::path> data_home();
std::optional<std::filesystem::path> cache_home();

}  // namespace pennon_platform

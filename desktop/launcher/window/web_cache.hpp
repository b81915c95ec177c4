#pragma once
// The launcher's web data folder and the clearing of its caches the first
// time a new version of the program runs.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher {

inline constexpr std::string_view LAUNCHER_VERSION_FILE = "launcher-version";

// $XDG_DATA_HOME/pennon-launcher; none without a home folder.
std::optional<std::filesystem::path> web_data_folder();
// The web engine's cache, the first of the folders cleared on a new version.
std::filesystem::path web_cache_folder(const std::filesystem::path& data);

// Clears the caches in `data` unless "launcher-version" there holds
// `version`; gives the line to log, none when nothing was to do.
std::optional<std::string> clear_web_cache_for_version(const std::filesystem::path& data, std::string_view version);
// The same in the launcher's web data folder, logging the line.
void clear_web_cache_on_new_version(std::string_view version);

}  // namespace pennon_launcher

#pragma once
// Emptying the download cache the players share, on a thread of its own,
// and telling running players through the "cleared" marker.
#include "desktop/launcher/events/event_loop.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pennon_launcher {

struct CacheCounts {
    std::uint64_t removed = 0;
    std::uint64_t left = 0;
};

// $XDG_CACHE_HOME/"pennon"/"http"; none without a cache folder.
std::optional<std::filesystem::path> player_cache_folder();

// Starts the clearing thread; nothing without a cache folder.
void clear_player_cache(LauncherProxy proxy);

// The clearing itself: removes every file of the tree but the marker,
// keeping the folders and never following a link (a link is removed as a
// link), then writes the marker and logs the counts.
CacheCounts clear_cache_folder(const std::filesystem::path& cache);

}  // namespace pennon_launcher

#pragma once
// Whether a movie is served from one of the maker's own hosts. The two host
// tables are settings of the build (PENNON_MAKER_GAME_HOSTS and
// PENNON_STICKY_PANEL_HOSTS, ";"-separated), empty unless given.
#include <span>
#include <string_view>

namespace pennon_core::orvex_hosts {

// An http or https URL whose host is an entry or a subdomain of one.
bool is_on(std::string_view url, std::span<const std::string_view> table);

// The maker's game hosts (the AVM1 stage offers frameRate there).
std::span<const std::string_view> game_hosts();
// The hosts of the game the sticky-panel diagnostic follows.
std::span<const std::string_view> sticky_panel_hosts();

}  // namespace pennon_core::orvex_hosts

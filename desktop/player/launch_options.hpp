#pragma once
// Everything one movie start needs besides the movie: the player options the
// core player is built with, the folders, network and input settings, and
// the display switches.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/input/player_event.hpp"
#include "desktop/cli.hpp"
#include "frontend-utils/player_options.hpp"
#include "url/url.hpp"

namespace pennon_desktop {
class GlobalPreferences;
}

namespace pennon_player {

struct CompanionMovie {
    pennon_url::Url url;
    std::optional<std::string> name;
};

struct LaunchOptions {
    pennon_frontend::PlayerOptions player;
    std::filesystem::path save_directory;
    std::filesystem::path cache_directory;
    std::vector<CompanionMovie> companions;
    std::optional<pennon_url::Url> proxy;
    std::optional<std::string> title;
    std::set<std::string> socket_allow;
    std::map<pennon_core::GamepadButton, std::uint32_t> gamepad_button;
    bool fullscreen = false;
    bool avm2_optimizer = true;
    // The command line's switch or the preference.
    bool debugger = false;
    bool auto_scale = true;
    bool softer_edges = false;
    bool partial_redraw = true;
    bool companion_beside = false;
    pennon_desktop::FilesystemAccessMode filesystem_access_mode = pennon_desktop::FilesystemAccessMode::Ask;
    bool frame_interpolation = false;
    std::optional<pennon_desktop::SocketMode> tcp_connections;

    // The companion list is left empty: the window set-up adds it.
    static LaunchOptions from(const pennon_desktop::GlobalPreferences& prefs);
};

// A "-P" text split at its first "=": the whole text and an empty value
// when there is none.
std::pair<std::string, std::string> split_parameter(std::string_view text);

// The partial-redraw switch: the environment's flag when it gives one, else
// the preference.
bool partial_redraw_from(std::optional<std::string_view> env, bool preference);

}  // namespace pennon_player

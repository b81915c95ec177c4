#pragma once
// The plain settings a host gives a player through its builder; the player
// keeps them for its life and lends them to every update.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/input/key_codes.hpp"
#include "core/input/player_event.hpp"
#include "core/stage/stage_settings.hpp"

namespace pennon_core {

enum class PlayerRuntime : std::uint8_t { FlashPlayer = 0, Air = 1 };
// The platform word of $version: "WIN", "MAC", "LNX", or none for Other.
enum class PlayerPlatform : std::uint8_t { Windows, MacOs, Linux, Other };
// How much preloading a frame may do.
enum class LoadBehavior : std::uint8_t { Streaming = 0, Delayed = 1, Blocking = 2 };

// How long a script may run before the player steps in.
struct ExecutionDuration {
    std::uint64_t seconds = 15;
    std::uint32_t nanoseconds = 0;
    bool operator==(const ExecutionDuration&) const = default;
};

// Whether identical bitmap caches share one texture, and whether sharing is
// checked (none: not said). Read from the environment once per player.
struct CacheSharing {
    bool share = true;
    std::optional<bool> verify;
    bool operator==(const CacheSharing&) const = default;
    // PENNON_CACHE_SHARE on unless exactly "0"; PENNON_VERIFY_CACHE_SHARE none
    // when unset, off for "0", on otherwise. Values that are not UTF-8 count as unset.
    static CacheSharing from_values(std::optional<std::string_view> share, std::optional<std::string_view> verify);
    static CacheSharing from_environment();
};

struct PlayerSettings {
    PlayerRuntime player_runtime = PlayerRuntime::FlashPlayer;
#if defined(_WIN32)
    PlayerPlatform platform = PlayerPlatform::Windows;
#elif defined(__APPLE__)
    PlayerPlatform platform = PlayerPlatform::MacOs;
#elif defined(__linux__)
    PlayerPlatform platform = PlayerPlatform::Linux;
#else
    PlayerPlatform platform = PlayerPlatform::Other;
#endif
    // Given to an ActionScript 1/2 root after the movie's own parameters.
    std::vector<std::pair<std::string, std::string>> flash_vars;
    // Replaces the root movie's URL; the address of the page it is said to be in.
    std::optional<std::string> spoofed_url;
    std::optional<std::string> page_url;
    // The user's limit; none: the movie's ScriptLimits time-out, or 15 s
    // without one (UpdateContext::script_time_limit).
    std::optional<ExecutionDuration> max_execution_duration;
    LoadBehavior load_behavior = LoadBehavior::Streaming;
    // The player keeps its own clock, advanced by its ticks, instead of the wall clock.
    bool simulated_clock = false;
    // Told of the ActionScript 3 work done as scripts run (units: method
    // entries and backward branches, about 10,000 at a time); a host on a
    // test clock moves it by that work, so that getTimer moves within a frame.
    std::function<void(std::uint32_t units)> script_work;
    bool frame_interpolation = false;
    // An uncaught AS3 error's text also goes to the log backend's trace.
    bool trace_uncaught_errors = false;
    // 2 forbids scripts the network.
    std::uint8_t networking_access = 0;
    bool avm2_optimizer_enabled = true;
    // A debugger player: scripts see it (isDebugger) and AS3 errors give
    // their stack traces whatever the versions.
    bool debugger_player = false;
    std::map<GamepadButton, KeyCode> gamepad_button_mapping;

    // The stage at start.
    StageAlign align;
    bool forced_align = false;
    StageScaleMode scale_mode = StageScaleMode::ShowAll;
    bool forced_scale_mode = false;
    bool allow_fullscreen = true;
    bool fullscreen = false;
    Letterbox letterbox = Letterbox::Fullscreen;
    StageQuality quality = StageQuality::High;
    ViewportSize viewport{550, 400, 1.0};
};

}  // namespace pennon_core

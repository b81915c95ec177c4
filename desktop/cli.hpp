#pragma once
// The command line of one run: every option parsed into Opt, with help,
// version, the default folders and the parser's errors (exit status 2).
#include "base/error.hpp"
#include "desktop/cli_values.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pennon_desktop {

enum class GraphicsBackend : std::uint8_t { Default, Vulkan, Metal, Dx12, Gl };
enum class PowerPreference : std::uint8_t { Low, High };
enum class MaxRenderRate : std::uint8_t { Display, Hz60, Hz120, Hz144, Hz240 };
enum class GameModePreference : std::uint8_t { Default, On, Off };
enum class StorageBackend : std::uint8_t { Disk, Memory };
enum class StageQuality : std::uint8_t { Low, Medium, High, Best, High8x8, High8x8Linear, High16x16, High16x16Linear };
enum class StageScaleMode : std::uint8_t { ExactFit, NoBorder, NoScale, ShowAll };
enum class SocketMode : std::uint8_t { Allow, Deny, Ask };
enum class LoadBehavior : std::uint8_t { Streaming, Delayed, Blocking };
enum class Letterbox : std::uint8_t { Off, Fullscreen, On };
enum class PlayerRuntime : std::uint8_t { FlashPlayer, Air };
enum class OpenUrlMode : std::uint8_t { Confirm, Allow, Deny };
enum class FilesystemAccessMode : std::uint8_t { Allow, Deny, Ask };

// The value names of each enumeration, in declaration order (the index is the
// value).
template <typename E>
std::span<const std::string_view> value_names();

template <typename E>
std::string_view name_of(E value) {
    return value_names<E>()[static_cast<std::size_t>(value)];
}

template <typename E>
std::optional<E> value_named(std::string_view name) {
    auto names = value_names<E>();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

struct Opt {
    std::optional<pennon_url::Url> movie;
    std::vector<std::string> parameters;
    std::optional<GraphicsBackend> graphics;
    std::optional<PowerPreference> power;
    std::optional<MaxRenderRate> max_render_rate;
    std::optional<GameModePreference> gamemode;
    std::optional<StorageBackend> storage;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<cli::Duration> max_execution_duration;
    std::optional<pennon_url::Url> base;
    std::optional<StageQuality> quality;
    std::optional<cli::StageAlign> align;
    bool force_align = false;
    std::optional<StageScaleMode> scale;
    std::optional<float> volume;
    bool force_scale = false;
    std::filesystem::path save_directory;
    std::filesystem::path config;
    std::filesystem::path cache_directory;
    std::optional<pennon_url::Url> proxy;
    std::vector<std::string> socket_allow;
    std::optional<SocketMode> tcp_connections;
    bool upgrade_to_https = false;
    bool fullscreen = false;
    std::optional<LoadBehavior> load_behavior;
    std::optional<Letterbox> letterbox;
    std::optional<pennon_url::Url> spoof_url;
    std::optional<pennon_url::Url> referer;
    std::optional<std::string> cookie;
    std::optional<std::uint8_t> player_version;
    std::optional<PlayerRuntime> player_runtime;
    std::optional<double> frame_rate;
    std::optional<OpenUrlMode> open_url_mode;
    FilesystemAccessMode filesystem_access_mode = FilesystemAccessMode::Ask;
    bool dummy_external_interface = false;
    bool no_gui = false;
    std::optional<std::string> title;
    std::vector<pennon_url::Url> companions;
    std::vector<std::string> companion_names;
    bool companion_beside = false;
    std::vector<std::pair<cli::GamepadButton, cli::KeyCode>> gamepad_button;
    bool no_avm2_optimizer = false;
    bool debugger = false;
};

namespace cli {

// The run ends here: print `text` (to standard output for help and version,
// standard error for an error) and exit with `status`.
struct Exit {
    int status;
    std::string text;
    bool to_stderr;
};

// Drops the process-serial-number arguments ("-psn_..." of at least 5 bytes).
std::vector<std::string> drop_psn_arguments(std::vector<std::string> args);

// Parses the arguments after the program name.
std::variant<Opt, Exit> parse(const std::vector<std::string>& args);

// "0.7.1-local (<40 hex digits> <yyyy-mm-dd>)".
std::string_view version_text();

// The default folders, computed once per process. An error names the folder
// that could not be found.
struct DefaultFolders {
    std::filesystem::path save;
    std::filesystem::path config;
    std::filesystem::path cache;
};
std::expected<DefaultFolders, pennon::Error> default_folders();

}  // namespace cli

}  // namespace pennon_desktop

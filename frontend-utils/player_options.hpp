#pragma once
// The options a movie is played with, every one optional, and their reading
// from a TOML table (a bundle's `player` table). Bad values become warnings.
#include "core/player/player_settings.hpp"
#include "core/stage/stage_settings.hpp"
#include "url/url.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace toml {
inline namespace v3 {
class table;
}
}  // namespace toml

namespace pennon_frontend {

class ParseContext;

struct PlayerOptions {
    std::vector<std::pair<std::string, std::string>> parameters;
    std::optional<std::chrono::nanoseconds> script_timeout;
    std::optional<pennon_url::Url> base_url;
    std::optional<pennon_core::StageQuality> quality;
    std::optional<pennon_core::StageAlign> align;
    std::optional<bool> force_align;
    std::optional<pennon_core::StageScaleMode> scale_mode;
    std::optional<bool> force_scale_mode;
    std::optional<bool> upgrade_http_to_https;
    std::optional<pennon_core::LoadBehavior> load_behavior;
    std::optional<pennon_core::Letterbox> letterbox;
    std::optional<pennon_url::Url> spoof_url;
    std::optional<std::uint8_t> version;
    std::optional<pennon_core::PlayerRuntime> runtime;
    std::optional<double> frame_rate;
    std::optional<bool> mock_external_interface;
    // Command line only; never in a settings file.
    std::optional<pennon_url::Url> referer;
    std::optional<std::string> cookie;
};

// The caller has pushed the table's own key on the context's path.
PlayerOptions read_player_options(ParseContext& cx, const toml::table& table);

}  // namespace pennon_frontend

/*
 * Gathers the preferences, and the command line they carry, into one LaunchOptions value that no
 * longer depends on them. Values are copied, converted to the core's enumerations, or made
 * optional where "not given" must stay distinct from a setting. The environment is read for the
 * partial-redraw switch alone.
 */
#include "desktop/player/launch_options.hpp"

#include <cstdlib>

#include "base/switches.hpp"
#include "desktop/global_preferences.hpp"

namespace pennon_player {
namespace {

// Maps by name, so the two enumerations may differ in order. The return after the switch is
// reached only by a value outside the listed ones.
pennon_core::GamepadButton core_button(pennon_desktop::cli::GamepadButton b) {
    using In = pennon_desktop::cli::GamepadButton;
    using Out = pennon_core::GamepadButton;
    switch (b) {
        case In::South: return Out::South;
        case In::East: return Out::East;
        case In::North: return Out::North;
        case In::West: return Out::West;
        case In::LeftTrigger: return Out::LeftTrigger;
        case In::LeftTrigger2: return Out::LeftTrigger2;
        case In::RightTrigger: return Out::RightTrigger;
        case In::RightTrigger2: return Out::RightTrigger2;
        case In::Select: return Out::Select;
        case In::Start: return Out::Start;
        case In::DPadUp: return Out::DPadUp;
        case In::DPadDown: return Out::DPadDown;
        case In::DPadLeft: return Out::DPadLeft;
        case In::DPadRight: return Out::DPadRight;
    }
    return Out::South;
}

// The command line's enumerations list their values in the core's order.
template <typename Out, typename In>
std::optional<Out> same_order(const std::optional<In>& v) {
    // The cast carries the number over, not the name: value 2 on one side becomes value 2 on the
    // other. Adding or moving an enumerator on one side alone changes meanings without a compile
    // error.
    if (!v) return std::nullopt;
    return static_cast<Out>(static_cast<std::uint8_t>(*v));
}

// Never gives false: a switch left out is absent, so it doesn't read as an explicit "off".
std::optional<bool> on_or_absent(bool given) { return given ? std::optional<bool>(true) : std::nullopt; }

// Case matters and outer blanks don't: " on " gives true, while "ON", "yes" and blank text give
// nothing.
std::optional<bool> flag_of(std::string_view v) {
    std::size_t a = v.find_first_not_of(" \t\r\n"), b = v.find_last_not_of(" \t\r\n");
    if (a == std::string_view::npos) return std::nullopt;
    // b is the index of the last kept character, hence the + 1: for " on ", a is 1 and b is 2, so
    // two characters remain.
    v = v.substr(a, b - a + 1);
    if (v == "1" || v == "on" || v == "true") return true;
    if (v == "0" || v == "off" || v == "false") return false;
    return std::nullopt;
}

}  // namespace

// Later equals signs stay in the value: "a=b=c" gives "a" and "b=c", and "=x" gives an empty name.
std::pair<std::string, std::string> split_parameter(std::string_view text) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return {std::string(text), std::string()};
    return {std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))};
}

bool partial_redraw_from(std::optional<std::string_view> env, bool preference) {
    if (env)
        if (auto flag = flag_of(*env)) return *flag;
    // Also reached when the variable is set but isn't a known flag: "maybe" leaves the preference
    // in force.
    return preference;
}

LaunchOptions LaunchOptions::from(const pennon_desktop::GlobalPreferences& prefs) {
    const pennon_desktop::Opt& cli = prefs.cli();
    LaunchOptions o;
    auto& p = o.player;
    for (const auto& text : cli.parameters) p.parameters.push_back(split_parameter(text));
    p.frame_rate = cli.frame_rate;
    p.base_url = cli.base;
    p.spoof_url = cli.spoof_url;
    p.referer = cli.referer;
    p.cookie = cli.cookie;
    p.script_timeout = cli.max_execution_duration;
    if (cli.align) p.align = pennon_core::StageAlign{cli.align->bits};
    p.version = cli.player_version;
    p.force_align = on_or_absent(cli.force_align);
    p.force_scale_mode = on_or_absent(cli.force_scale);
    p.upgrade_http_to_https = on_or_absent(cli.upgrade_to_https);
    p.runtime = same_order<pennon_core::PlayerRuntime>(cli.player_runtime);
    p.mock_external_interface = on_or_absent(cli.dummy_external_interface);
    p.load_behavior = same_order<pennon_core::LoadBehavior>(cli.load_behavior);
    p.letterbox = same_order<pennon_core::Letterbox>(cli.letterbox);
    p.scale_mode = same_order<pennon_core::StageScaleMode>(cli.scale);
    p.quality = same_order<pennon_core::StageQuality>(cli.quality);

    o.save_directory = cli.save_directory;
    o.cache_directory = cli.cache_directory;
    o.proxy = cli.proxy;
    o.title = cli.title;
    o.socket_allow.insert(cli.socket_allow.begin(), cli.socket_allow.end());
    // Assignment through the index means that a later entry for the same button replaces an
    // earlier one.
    for (const auto& [button, key] : cli.gamepad_button) o.gamepad_button[core_button(button)] = key;
    o.fullscreen = cli.fullscreen;
    o.avm2_optimizer = !cli.no_avm2_optimizer;
    o.companion_beside = cli.companion_beside;
    o.filesystem_access_mode = cli.filesystem_access_mode;
    o.tcp_connections = cli.tcp_connections;

    o.frame_interpolation = prefs.frame_interpolation().value_or(false);
    o.auto_scale = prefs.auto_scale();
    o.softer_edges = prefs.softer_edges();
    o.debugger = cli.debugger || prefs.debugger();
    // May be null, and a string_view must not be built from a null pointer, so the check below
    // comes first.
    const char* env = pennon::read_switch("PENNON_PARTIAL_REDRAW");
    o.partial_redraw =
        env ? partial_redraw_from(std::string_view(env), prefs.partial_redraw()) : prefs.partial_redraw();
    return o;
}

}  // namespace pennon_player

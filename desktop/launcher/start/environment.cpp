#include "desktop/launcher/outside/host_environment.hpp"
#include "desktop/launcher/start/player_command.hpp"

#include <algorithm>
#include <chrono>

namespace pennon_launcher {

namespace {

bool entry_named(const std::string& entry, std::string_view name) {
    return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

}  // namespace

void set_variable(Environment& env, std::string_view name, std::string_view value) {
    remove_variable(env, name);
    env.push_back(std::string(name) + "=" + std::string(value));
}

void remove_variable(Environment& env, std::string_view name) {
    std::erase_if(env, [&](const std::string& e) { return entry_named(e, name); });
}

const char* find_variable(const Environment& env, std::string_view name) {
    for (const std::string& e : env)
        if (entry_named(e, name)) return e.c_str() + name.size() + 1;
    return nullptr;
}

Environment player_environment(const Game& game, std::chrono::system_clock::time_point play_time,
                               const std::optional<std::string>& cookie,
                               const std::optional<std::filesystem::path>& marker) {
    Environment env = host_environment();
    set_variable(env, "PENNON_APP_ID", application_id);
    if (game.key) set_variable(env, "PENNON_LAUNCHER_GAME", *game.key);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(play_time.time_since_epoch()).count();
    if (ms >= 0) set_variable(env, "PENNON_LAUNCHER_PLAY_TIME", std::to_string(ms));
    if (marker) set_variable(env, "PENNON_LAUNCHER_STARTING", marker->string());
    // Read by the player as its --cookie: the text that option would take.
    if (cookie) set_variable(env, cookie_variable, *cookie + "; Path=/");
    else remove_variable(env, cookie_variable);
    return env;
}

}  // namespace pennon_launcher

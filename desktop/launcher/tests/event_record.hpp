#pragma once
// Runs a launcher event loop on the test's thread and keeps the events that
// game starts, watchers and the cache clearing post, until the test's
// condition holds (or a generous safety limit passes).
#include "desktop/launcher/events/event_loop.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace launcher_tests {

using pennon_launcher::LauncherEvent;

// The events as short texts: "StartingEnded 7", "ShowNotice <text>",
// "PlayerEnded", "OpenSignIn <address>", "CacheCleared 0", "PlayKey <key>", ...
inline std::string event_text(const LauncherEvent& e) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, LauncherEvent::StartingEnded>)
                return "StartingEnded " + std::to_string(v.id);
            else if constexpr (std::is_same_v<T, LauncherEvent::ShowNotice>) return "ShowNotice " + v.text;
            else if constexpr (std::is_same_v<T, LauncherEvent::PlayerEnded>) return "PlayerEnded";
            else if constexpr (std::is_same_v<T, LauncherEvent::OpenSignIn>) return "OpenSignIn " + v.address;
            else if constexpr (std::is_same_v<T, LauncherEvent::CacheCleared>)
                return "CacheCleared " + std::to_string(v.failed);
            else if constexpr (std::is_same_v<T, LauncherEvent::PlayKey>) return "PlayKey " + v.key;
            else if constexpr (std::is_same_v<T, LauncherEvent::SmoothMotion>)
                return std::string("SmoothMotion ") + (v.value ? (*v.value ? "on" : "off") : "none");
            else if constexpr (std::is_same_v<T, LauncherEvent::Show>) return "Show";
            else if constexpr (std::is_same_v<T, LauncherEvent::Clear>) return "Clear";
            else if constexpr (std::is_same_v<T, LauncherEvent::Quit>) return "Quit";
            else return "other";
        },
        e.value);
}

// `start` runs on the loop's first turn with the loop's proxy; events are
// kept until `done` holds for them. Also `on_event` for each, on the loop.
inline std::vector<std::string> record_events(const std::function<void(pennon_launcher::LauncherProxy)>& start,
                                              const std::function<bool(const std::vector<std::string>&)>& done,
                                              const std::function<void(const std::string&)>& on_event = {},
                                              std::chrono::seconds limit = std::chrono::seconds(60)) {
    pennon_launcher::LauncherLoop loop;
    std::vector<std::string> events;
    auto proxy = loop.proxy();
    loop.run([&](pennon_launcher::LauncherLoop& l, pennon_launcher::LauncherLoop::Call call) {
        if (std::holds_alternative<pennon_launcher::LauncherLoop::Started>(call)) {
            l.wait_until(std::chrono::time_point_cast<pennon_platform::Duration>(pennon_platform::now() + limit));
            start(proxy);
            if (done(events)) l.exit(0);
            return;
        }
        if (std::holds_alternative<pennon_launcher::LauncherLoop::Woke>(call)) {
            events.push_back("(safety limit)");
            l.exit(1);
            return;
        }
        events.push_back(event_text(std::get<LauncherEvent>(call)));
        if (on_event) on_event(events.back());
        if (done(events)) l.exit(0);
    });
    return events;
}

inline bool has_event(const std::vector<std::string>& events, const std::string& text) {
    for (const auto& e : events)
        if (e == text) return true;
    return false;
}

}  // namespace launcher_tests

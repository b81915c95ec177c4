#pragma once
// The user event of the launcher's event loop. Every thread and handler other
// than the loop reaches the launcher's state only by posting one of these; the
// order of the variants is their index.
#include "desktop/launcher/events/game.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pennon_launcher {

namespace reports {
// The page's report form; defined with the launcher's reports.
struct Manual;
}  // namespace reports

struct LauncherEvent {
    struct Play {
        Game game;
    };
    struct PlayerEnded {};
    struct StartingEnded {
        std::uint64_t id = 0;
    };
    struct CacheCleared {
        // Files that could not be removed.
        std::uint64_t failed = 0;
    };
    struct Games {
        // (key, shown name) pairs, in page order.
        std::vector<std::pair<std::string, std::string>> games;
    };
    struct PlayKey {
        std::string key;
    };
    struct Open {
        std::string address;
    };
    struct OpenSignIn {
        Game game;
        std::string address;
    };
    struct SignedIn {};
    struct Clear {};
    struct SmoothMotion {
        std::optional<bool> value;
    };
    struct AutoScale {
        std::optional<bool> value;
    };
    struct SofterEdges {
        std::optional<bool> value;
    };
    struct ExitToTray {
        std::optional<bool> value;
    };
    struct ShowNotice {
        std::string text;
    };
    struct SendReport {
        // Shared so that the event stays cheap to move between threads.
        std::shared_ptr<const reports::Manual> form;
    };
    struct ReportDone {
        std::string json;
    };
    struct ReportPreview {
        std::string game;
        std::string reason;
    };
    struct ReportPreviewReady {
        std::string json;
    };
    struct OpenReport {
        std::string key;
    };
    struct Show {};
    struct Quit {};

    using Variant = std::variant<Play, PlayerEnded, StartingEnded, CacheCleared, Games, PlayKey, Open, OpenSignIn,
                                 SignedIn, Clear, SmoothMotion, AutoScale, SofterEdges, ExitToTray, ShowNotice,
                                 SendReport, ReportDone, ReportPreview, ReportPreviewReady, OpenReport, Show, Quit>;

    template <class T>
    requires std::is_constructible_v<Variant, T&&> LauncherEvent(T&& event) : value(std::forward<T>(event)) {}

    // The variant's index, 0 to 21.
    std::size_t index() const { return value.index(); }

    Variant value;
};

}  // namespace pennon_launcher

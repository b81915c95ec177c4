#pragma once
// The GUI's current theme choice (System, Light or Dark), turned into the
// look of the next GUI frame. The choice may change on the theme watcher's
// thread; the ImGui style is only touched on the main thread, before a frame.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>

#include "desktop/gui/theme/theme.hpp"
#include "desktop/preferences.hpp"

struct ImGuiStyle;

namespace pennon_desktop {
class ThemeSender;
}

namespace pennon_gui {

class ThemePreferenceWatcher;

using pennon_desktop::ThemePreference;

// The theme the GUI context is to show, with a count of changes so that
// each frame can tell whether its style is current. Its own lock stands for
// the context's write lock.
struct GuiThemeSlot {
    std::mutex mutex;
    std::optional<Theme> theme;
    std::uint64_t changes = 0;
};

struct ThemeControllerData {
    std::weak_ptr<ThemeWindow> window;
    std::shared_ptr<GuiThemeSlot> gui;
    ThemePreference preference = ThemePreference::System;
};

class ThemeController {
public:
    // Preference System, nothing applied yet.
    explicit ThemeController(std::weak_ptr<ThemeWindow> window);

    // Subscribes to the preferences' theme channel and starts the watcher,
    // which applies each choice sent on it; the watcher ends when dropped.
    std::unique_ptr<ThemePreferenceWatcher> start_theme_preference_watcher(pennon_desktop::ThemeSender& sender) const;
    // Applies a choice; never waits on the main thread. A System choice whose
    // system theme can't be read changes nothing.
    void set_theme_preference(ThemePreference preference);
    // The window's current system theme.
    std::expected<Theme, UnsupportedOperationError> get_system_theme() const;
    // The window reported a new system appearance (main thread): applied when
    // the choice is System. Never waits for the data: when the watcher holds
    // it, the report is applied before the next frame instead.
    void system_theme_changed(Theme theme);
    // Before a frame: the style takes the GUI's theme when it changed since
    // this style last took it. True when the style changed.
    bool apply_to(ImGuiStyle& style);

    ThemePreference preference() const;
    // The theme the GUI shows (or will at its next frame); nothing before
    // any was applied.
    std::optional<Theme> theme() const;

private:
    struct Shared {
        std::mutex mutex;
        ThemeControllerData data;
        // A system report that found the data held, or -1.
        std::atomic<int> pending_system{-1};
    };
    static void set_theme_internal(Shared& shared, std::unique_lock<std::mutex> data_lock, Theme theme);
    void take_pending_system_report();

    std::shared_ptr<Shared> shared_;
    std::uint64_t style_changes_ = 0;
    bool style_has_theme_ = false;
};

}  // namespace pennon_gui

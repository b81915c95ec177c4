#pragma once
// The theme as the GUI controller owns it, made in start-up order: the
// controller, the watcher of new choices, the saved choice applied at once
// (so the first frame has it), then the watch on the system's appearance.
#include <memory>
#include <string>

#include "desktop/global_preferences.hpp"
#include "desktop/gui/theme/portal_theme_monitor.hpp"
#include "desktop/gui/theme/theme_controller.hpp"
#include "desktop/gui/theme/theme_watcher.hpp"

namespace pennon_gui {

class GuiTheme {
public:
    // `window` is held weakly; `bus_address` as for the portal (the session
    // bus when empty).
    GuiTheme(std::weak_ptr<ThemeWindow> window, const pennon_desktop::GlobalPreferences& preferences,
             std::string bus_address = {});

    ThemeController& controller() { return controller_; }
    // Before each frame, on the main thread.
    bool apply_to(ImGuiStyle& style) { return controller_.apply_to(style); }

private:
    ThemeController controller_;
    std::unique_ptr<ThemePreferenceWatcher> watcher_;
    std::unique_ptr<PortalThemeMonitor> monitor_;
};

}  // namespace pennon_gui

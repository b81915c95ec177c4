/*
 * Joins the theme's parts around one controller, which both the preference watcher and the portal
 * monitor feed.
 */
#include "desktop/gui/theme/gui_theme.hpp"

namespace pennon_gui {

GuiTheme::GuiTheme(std::weak_ptr<ThemeWindow> window, const pennon_desktop::GlobalPreferences& preferences,
                   std::string bus_address)
    : controller_(std::move(window)), watcher_(controller_.start_theme_preference_watcher(preferences.theme_sender())) {
    // Done before the monitor exists, so its reports already meet the saved choice.
    controller_.set_theme_preference(preferences.theme_preference());
    // The controller takes reports from any thread without waiting.
    monitor_ = std::make_unique<PortalThemeMonitor>(
        [controller = controller_](Theme theme) mutable { controller.system_theme_changed(theme); },
        std::move(bus_address));
}

}  // namespace pennon_gui

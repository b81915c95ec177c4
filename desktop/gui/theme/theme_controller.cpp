/*
 * Carries a theme choice from the thread that makes it to the ImGui style. Choices and system
 * reports end in set_theme_internal, which fills the GUI slot, raises its change count and
 * requests a redraw; apply_to compares that count before a frame. Copies of a controller share one
 * Shared, but each has its own record of the style it last filled. The data mutex is taken before
 * the slot's, and neither is held while the window is called.
 */
#include "desktop/gui/theme/theme_controller.hpp"

#include <imgui.h>

#include "base/log.hpp"
#include "desktop/gui/theme/theme_watcher.hpp"

namespace pennon_gui {
namespace {

constexpr const char* kThemeTarget = "pennon_desktop::gui::theme";

}  // namespace

ThemeController::ThemeController(std::weak_ptr<ThemeWindow> window) : shared_(std::make_shared<Shared>()) {
    shared_->data.window = std::move(window);
    shared_->data.gui = std::make_shared<GuiThemeSlot>();
}

std::unique_ptr<ThemePreferenceWatcher> ThemeController::start_theme_preference_watcher(
    pennon_desktop::ThemeSender& sender) const {
    return std::make_unique<ThemePreferenceWatcher>(*this, sender);
}

std::expected<Theme, UnsupportedOperationError> ThemeController::get_system_theme() const {
    std::weak_ptr<ThemeWindow> weak;
    {
        // Only the pointer is copied under the lock: the window's theme() may block on a portal
        // read.
        std::lock_guard lock(shared_->mutex);
        weak = shared_->data.window;
    }
    auto window = weak.lock();
    if (!window) return std::unexpected(UnsupportedOperationError{});
    auto theme = window->theme();
    if (!theme) return std::unexpected(UnsupportedOperationError{});
    return *theme;
}

void ThemeController::set_theme_preference(ThemePreference preference) {
    Theme theme = Theme::Light;
    switch (preference) {
        case ThemePreference::Light: theme = Theme::Light; break;
        case ThemePreference::Dark: theme = Theme::Dark; break;
        case ThemePreference::System: {
            // Read before the data lock is taken, because get_system_theme locks the same
            // non-recursive mutex. On failure the return comes before the preference is stored, so
            // the earlier choice stays in force.
            auto system = get_system_theme();
            if (!system) {
                PENNON_WARN(kThemeTarget, "Unable to read system theme: {}", system.error().display());
                return;
            }
            theme = *system;
            break;
        }
    }
    std::unique_lock lock(shared_->mutex);
    shared_->data.preference = preference;
    set_theme_internal(*shared_, std::move(lock), theme);
}

void ThemeController::set_theme_internal(Shared& shared, std::unique_lock<std::mutex> data_lock, Theme theme) {
    {
        std::lock_guard gui(shared.data.gui->mutex);
        shared.data.gui->theme = theme;
        ++shared.data.gui->changes;
    }
    auto window = shared.data.window.lock();
    data_lock.unlock();
    if (window) window->request_redraw();
}

void ThemeController::system_theme_changed(Theme theme) {
    std::unique_lock lock(shared_->mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A later report overwrites one still waiting, so only the newest is kept.
        shared_->pending_system.store(static_cast<int>(theme));
        return;
    }
    // This report is newer than one left waiting, which is dropped so that it can't be applied
    // over it.
    shared_->pending_system.store(-1);
    if (shared_->data.preference != ThemePreference::System) return;
    set_theme_internal(*shared_, std::move(lock), theme);
}

void ThemeController::take_pending_system_report() {
    const int pending = shared_->pending_system.load();
    if (pending < 0) return;
    // If the data is held again, the report goes back to pending_system and waits for another
    // frame.
    system_theme_changed(static_cast<Theme>(pending));
}

bool ThemeController::apply_to(ImGuiStyle& style) {
    take_pending_system_report();
    std::optional<Theme> theme;
    std::uint64_t changes = 0;
    {
        // The gui pointer is set in the constructor and not replaced, so it is read without the
        // data lock.
        std::lock_guard gui(shared_->data.gui->mutex);
        theme = shared_->data.gui->theme;
        changes = shared_->data.gui->changes;
    }
    // Changes between two frames collapse into one: if the count went from 1 to 3, the style is
    // filled once, with the latest theme.
    if (!theme || (style_has_theme_ && changes == style_changes_)) return false;
    if (*theme == Theme::Dark) ImGui::StyleColorsDark(&style);
    else ImGui::StyleColorsLight(&style);
    style_changes_ = changes;
    style_has_theme_ = true;
    return true;
}

ThemePreference ThemeController::preference() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->data.preference;
}

std::optional<Theme> ThemeController::theme() const {
    std::lock_guard gui(shared_->data.gui->mutex);
    return shared_->data.gui->theme;
}

}  // namespace pennon_gui

/*
 * Turns a setting event into a save and an answer to the page. The event's index picks a table
 * row, a value it carries is saved through that row, and the setting's current value then goes to
 * the page as a script call, so an event without a value simply asks for it. Smooth Motion's value
 * is passed on to the tray as well, if there is one.
 */
#include "desktop/launcher/entry/handler.hpp"
#include "desktop/launcher/settings/settings.hpp"

#include <fmt/format.h>

#include <cstdio>

namespace pennon_launcher {

namespace {

struct SettingEvent {
    std::size_t index;
    const char* label;
    const char* page_function;
    settings::Saved (*save)(bool);
    bool (*read)();
};

// Each index is taken from a default-built event, so rows still match if the variants are
// reordered. With true, the AutoScale row runs "window.pennonAutoScale?.(true)"; the "?." makes
// that do nothing on a page without the function.
const SettingEvent setting_events[] = {
    {LauncherEvent::Variant(LauncherEvent::SmoothMotion{}).index(), "Smooth Motion", "window.pennonSmoothMotion?.({})",
     settings::set_smooth_motion, settings::smooth_motion},
    {LauncherEvent::Variant(LauncherEvent::AutoScale{}).index(), "Lower resolution when slow",
     "window.pennonAutoScale?.({})", settings::set_auto_scale, settings::auto_scale},
    {LauncherEvent::Variant(LauncherEvent::SofterEdges{}).index(), "Softer edges (faster)",
     "window.pennonSofterEdges?.({})", settings::set_softer_edges, settings::softer_edges},
    {LauncherEvent::Variant(LauncherEvent::ExitToTray{}).index(), "Exit minimizes to Tray",
     "window.pennonExitToTray?.({})", settings::set_exit_to_tray, settings::exit_to_tray},
};

}  // namespace

void LauncherHandler::setting(std::size_t which, std::optional<bool> value) {
    const SettingEvent* s = nullptr;
    for (const auto& candidate : setting_events)
        if (candidate.index == which) s = &candidate;
    if (!s) return;
    const bool exit_to_tray = which == LauncherEvent::Variant(LauncherEvent::ExitToTray{}).index();
    if (value) {
        auto saved = s->save(*value);
        if (!saved) std::fputs(fmt::format("Couldn't save {}: {}\n", s->label, saved.error()).c_str(), stderr);
        else if (exit_to_tray) state_.exit_to_tray = *value;
    }
    // Exit to Tray is answered from state_, which a failed save leaves at its old value.
    bool shown = exit_to_tray ? state_.exit_to_tray : s->read();
    script(fmt::format(fmt::runtime(s->page_function), shown ? "true" : "false"));
    if (which == LauncherEvent::Variant(LauncherEvent::SmoothMotion{}).index() && state_.tray)
        state_.tray->set_smooth_motion(shown);
}

}  // namespace pennon_launcher

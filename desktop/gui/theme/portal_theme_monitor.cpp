/*
 * Runs a thread that subscribes to the portal's signal and calls changed_ for each value that maps
 * to a Theme. The constructor starts the thread; the destructor sets stop_ and joins it, so a
 * callback that blocks holds up destruction. Other threads follow its progress through the atomics
 * listening_ and ended_.
 */
#include "desktop/gui/theme/portal_theme_monitor.hpp"

#include <dbus/dbus.h>

#include <cstring>

#include "base/log.hpp"
#include "desktop/gui/theme/portal_bus.hpp"
#include "desktop/gui/theme/portal_color_scheme.hpp"
#include "platform/thread.hpp"

namespace pennon_gui {
namespace {

constexpr const char* kMonitorTarget = "pennon_desktop::gui::theme";
constexpr const char* kSettingChangedRule =
    "type='signal',interface='org.freedesktop.portal.Settings',member='SettingChanged',"
    "arg0='org.freedesktop.appearance',arg1='color-scheme'";
// How often the thread looks whether it is to stop.
constexpr int kMonitorPollMs = 100;

// The signal's (namespace, key, value) when it is the colour scheme.
std::optional<Theme> color_scheme_signal(DBusMessage* m) {
    if (!dbus_message_is_signal(m, "org.freedesktop.portal.Settings", "SettingChanged")) return std::nullopt;
    DBusMessageIter it;
    if (!dbus_message_iter_init(m, &it)) return std::nullopt;
    const char* texts[2] = {nullptr, nullptr};
    for (auto& t : texts) {
        if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return std::nullopt;
        dbus_message_iter_get_basic(&it, &t);
        // A false return means nothing follows this text. After the second round the iterator
        // therefore stands on the third argument, the value.
        if (!dbus_message_iter_next(&it)) return std::nullopt;
    }
    if (std::strcmp(texts[0], "org.freedesktop.appearance") != 0 || std::strcmp(texts[1], "color-scheme") != 0)
        return std::nullopt;
    auto value = portal_uint_in_variants(it);
    if (!value) return std::nullopt;
    return theme_from_color_scheme(*value);
}

}  // namespace

PortalThemeMonitor::PortalThemeMonitor(Changed changed, std::string bus_address) : changed_(std::move(changed)) {
    // Started in the body, when changed_ and the flags that run() uses are already constructed.
    thread_ = std::thread([this, address = std::move(bus_address)] { run(address); });
}

PortalThemeMonitor::~PortalThemeMonitor() {
    stop_ = true;
    thread_.join();
}

void PortalThemeMonitor::run(std::string bus_address) {
    (void)pennon_platform::set_current_thread_name("theme monitor");
    DBusError error;
    dbus_error_init(&error);
    PortalConnection bus = open_portal_bus(bus_address, error);
    // With an error passed in, libdbus waits for the bus to answer, so a refused rule is seen just
    // below, before listening_ is set.
    if (bus) dbus_bus_add_match(bus.get(), kSettingChangedRule, &error);
    if (!bus || dbus_error_is_set(&error)) {
        PENNON_DEBUG(kMonitorTarget, "System appearance changes aren't followed: {}",
                     dbus_error_is_set(&error) ? error.message : "no session bus");
        dbus_error_free(&error);
        ended_ = true;
        return;
    }
    listening_ = true;
    // Waits at most 100 ms at a time, so stop_ is noticed soon on a quiet bus; false means the
    // connection was lost.
    while (!stop_ && dbus_connection_read_write(bus.get(), kMonitorPollMs)) {
        // One read can queue several messages, so the queue is emptied before the next wait.
        while (DBusMessage* m = dbus_connection_pop_message(bus.get())) {
            auto theme = color_scheme_signal(m);
            dbus_message_unref(m);
            if (theme && changed_) changed_(*theme);
        }
    }
    bus.reset();
    listening_ = false;
    ended_ = true;
}

}  // namespace pennon_gui

#include "desktop/gui/theme/portal_color_scheme.hpp"

#include <dbus/dbus.h>

#include <memory>

#include "base/log.hpp"

namespace pennon_gui {
namespace {

constexpr const char* kPortalTarget = "pennon_desktop::gui::theme";

struct PortalConnectionClose {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
struct PortalMessageUnref {
    void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using PortalConnection = std::unique_ptr<DBusConnection, PortalConnectionClose>;
using PortalMessage = std::unique_ptr<DBusMessage, PortalMessageUnref>;

// A private connection, so that closing it touches no one else's and a lost
// bus never ends the process (libdbus's default for shared ones).
PortalConnection open_portal_bus(const std::string& address, DBusError& error) {
    DBusConnection* c = nullptr;
    if (address.empty()) {
        c = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    } else {
        c = dbus_connection_open_private(address.c_str(), &error);
        if (c && !dbus_bus_register(c, &error)) {
            PortalConnection(c).reset();
            return nullptr;
        }
    }
    if (!c) return nullptr;
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    return PortalConnection(c);
}

// Read answers the value in one or two variants (the portal's older form).
std::optional<std::uint32_t> portal_uint_in_variants(DBusMessageIter it) {
    for (int depth = 0; depth < 4 && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_VARIANT; ++depth) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&it, &inner);
        it = inner;
    }
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_UINT32) return std::nullopt;
    dbus_uint32_t v = 0;
    dbus_message_iter_get_basic(&it, &v);
    return v;
}

}  // namespace

std::optional<Theme> theme_from_color_scheme(std::uint32_t value) {
    switch (value) {
        case 0:
        case 2: return Theme::Light;
        case 1: return Theme::Dark;
        default: return std::nullopt;
    }
}

std::optional<Theme> read_portal_theme(const std::string& bus_address, int timeout_ms) {
    static const bool threads = dbus_threads_init_default();
    (void)threads;
    DBusError error;
    dbus_error_init(&error);
    PortalConnection bus = open_portal_bus(bus_address, error);
    if (!bus) {
        PENNON_DEBUG(kPortalTarget, "No session bus for the desktop portal: {}",
                     dbus_error_is_set(&error) ? error.message : "unknown error");
        dbus_error_free(&error);
        return std::nullopt;
    }
    PortalMessage call(dbus_message_new_method_call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                    "org.freedesktop.portal.Settings", "Read"));
    if (!call) return std::nullopt;
    const char* name_space = "org.freedesktop.appearance";
    const char* key = "color-scheme";
    if (!dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name_space, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID))
        return std::nullopt;
    PortalMessage reply(dbus_connection_send_with_reply_and_block(bus.get(), call.get(), timeout_ms, &error));
    if (!reply) {
        PENNON_DEBUG(kPortalTarget, "The desktop portal gave no colour scheme: {}",
                     dbus_error_is_set(&error) ? error.message : "unknown error");
        dbus_error_free(&error);
        return std::nullopt;
    }
    DBusMessageIter it;
    if (!dbus_message_iter_init(reply.get(), &it)) return std::nullopt;
    auto value = portal_uint_in_variants(it);
    if (!value) return std::nullopt;
    return theme_from_color_scheme(*value);
}

}  // namespace pennon_gui

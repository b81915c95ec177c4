/*
 * Opens a private, registered D-Bus connection and unwraps the number in a portal answer.
 */
#include "desktop/gui/theme/portal_bus.hpp"

#include "desktop/session_bus.hpp"

namespace pennon_gui {

PortalConnection open_portal_bus(const std::string& address, DBusError& error) {
    static const bool threads = dbus_threads_init_default();
    (void)threads;
    std::string bus = address;
    if (bus.empty()) {
        auto session = pennon_desktop::session_bus::address();
        if (!session) {
            dbus_set_error_const(&error, DBUS_ERROR_NO_SERVER, "no session bus");
            return nullptr;
        }
        bus = *session;
    }
    DBusConnection* c = dbus_connection_open_private(bus.c_str(), &error);
    if (!c) return nullptr;
    if (!dbus_bus_register(c, &error)) {
        // Wrapped only for its deleter: a private connection must be closed before its last
        // reference is dropped.
        PortalConnection(c).reset();
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    return PortalConnection(c);
}

std::optional<std::uint32_t> portal_uint_in_variants(DBusMessageIter it) {
    // A number inside two variants takes two turns. With five, the loop stops at the fourth, the
    // type is still a variant and the result is empty.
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

}  // namespace pennon_gui

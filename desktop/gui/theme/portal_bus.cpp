#include "desktop/gui/theme/portal_bus.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace pennon_gui {

std::optional<std::string> session_bus_address() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return std::nullopt;
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return std::nullopt;
    return "unix:path=" + socket;
}

PortalConnection open_portal_bus(const std::string& address, DBusError& error) {
    static const bool threads = dbus_threads_init_default();
    (void)threads;
    std::string bus = address;
    if (bus.empty()) {
        auto session = session_bus_address();
        if (!session) {
            dbus_set_error_const(&error, DBUS_ERROR_NO_SERVER, "no session bus");
            return nullptr;
        }
        bus = *session;
    }
    DBusConnection* c = dbus_connection_open_private(bus.c_str(), &error);
    if (!c) return nullptr;
    if (!dbus_bus_register(c, &error)) {
        PortalConnection(c).reset();
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    return PortalConnection(c);
}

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

}  // namespace pennon_gui

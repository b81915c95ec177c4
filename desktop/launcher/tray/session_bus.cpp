/*
 * Joins the shared session bus, but only after session_bus_named has found an address or a socket,
 * because g_bus_get_sync would otherwise try to start a bus. The caller gets an owning handle or a
 * text saying why not.
 */
#include "desktop/launcher/tray/session_bus.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>

namespace pennon_launcher {

namespace {

// Whether GLib finds a bus without starting one, its last resort.
bool session_bus_named() {
    // Set but empty counts as not set.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    // Something else named "bus" doesn't count; it has to be a socket.
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void SessionBusUnref::operator()(GDBusConnection* bus) const { g_object_unref(bus); }

std::expected<SessionBus, pennon::Error> tray_session_bus() {
    if (!session_bus_named()) return std::unexpected(pennon::Error("no session bus"));
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        // The message is copied before the error that owns it is freed.
        std::string text = "no session bus: " + std::string(error ? error->message : "unknown error");
        g_clear_error(&error);
        return std::unexpected(pennon::Error(std::move(text)));
    }
    return SessionBus(bus);
}

}  // namespace pennon_launcher

#pragma once
// What the portal reader and monitor share of libdbus: a private connection
// and the colour-scheme number inside its variants.
#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pennon_gui {

struct PortalConnectionClose {
    void operator()(DBusConnection* c) const {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
};
using PortalConnection = std::unique_ptr<DBusConnection, PortalConnectionClose>;

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the user bus's
// socket in XDG_RUNTIME_DIR; nothing otherwise, so that no bus daemon is
// ever started on our behalf (libdbus would autolaunch one on X11).
std::optional<std::string> session_bus_address();

// A private connection to the bus at `address` (the session bus when empty),
// so that closing it touches no one else's and a lost bus never ends the
// process (libdbus's default for shared ones); null with `error` set.
PortalConnection open_portal_bus(const std::string& address, DBusError& error);

// The number in the iterator's argument, inside as many as four variants
// (the portal's older Read answers it in two).
std::optional<std::uint32_t> portal_uint_in_variants(DBusMessageIter it);

}  // namespace pennon_gui

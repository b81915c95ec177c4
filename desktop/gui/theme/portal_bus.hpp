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

// A private connection to the bus at `address` (when empty, the session
// bus's address as pennon_desktop::session_bus finds it: none is started),
// so that closing it touches no one else's and a lost bus never ends the
// process (libdbus's default for shared ones); null with `error` set.
PortalConnection open_portal_bus(const std::string& address, DBusError& error);

// The number in the iterator's argument, inside as many as four variants
// (the portal's older Read answers it in two).
std::optional<std::uint32_t> portal_uint_in_variants(DBusMessageIter it);

}  // namespace pennon_gui

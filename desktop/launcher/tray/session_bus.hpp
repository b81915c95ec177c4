#pragma once
// The tray's session bus. The indicator reaches the desktop's tray through it
// and cannot run without one, and a desktop may have none: then the launcher
// goes on without its icon. A bus is never started for it (GLib would start
// one by forking the launcher, whose threads are busy meanwhile).
#include <expected>
#include <memory>
#include <string>

#include "base/error.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace pennon_launcher {

struct SessionBusUnref {
    void operator()(GDBusConnection* bus) const;
};
// A hold on the session bus GLib shares with the indicator.
using SessionBus = std::unique_ptr<GDBusConnection, SessionBusUnref>;

// The session bus at DBUS_SESSION_BUS_ADDRESS, else at the user bus's socket
// in XDG_RUNTIME_DIR; why there is none otherwise.
std::expected<SessionBus, pennon::Error> tray_session_bus();

}  // namespace pennon_launcher

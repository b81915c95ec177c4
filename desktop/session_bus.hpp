#pragma once
// The session bus as this process's D-Bus users will find it: SDL's video
// start (input methods, screen-saver inhibition), the toolkit's dialogs and
// the appearance portal. With no bus named, libdbus would start one
// ("autolaunch") by forking this threaded process, whose child can wait
// forever on a lock another thread held; a bus that takes the connection and
// never answers holds each of them 25 s.
#include <chrono>
#include <optional>
#include <string>

namespace pennon_desktop::session_bus {

// What start-up found.
enum class Found { Answers, None, Silent };

// The address the libraries would use without starting a bus:
// DBUS_SESSION_BUS_ADDRESS, else the user bus's socket in XDG_RUNTIME_DIR.
std::optional<std::string> address();

// The bus at `address` authenticates this process and answers its Hello
// within the time.
bool answers(const std::string& address, std::chrono::milliseconds within);

// Asked first at start-up, before any other thread (the one left waiting on
// a silent bus waits in poll): unless a bus answers within the time,
// DBUS_SESSION_BUS_ADDRESS becomes an address that fails at once, so that no
// library of this process starts a bus or waits on a silent one.
Found settle(std::chrono::milliseconds within);

// The log line for what `settle` found.
std::string describe(Found found);

}  // namespace pennon_desktop::session_bus

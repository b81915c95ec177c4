#pragma once
// The process's X error handler. Xlib's own prints the error and exits, so a
// request that the server refuses (a driver's, a toolkit's) would end the
// player; this one logs each kind of error once and lets the caller go on.
// A lost connection (the I/O error handler) stays fatal.
#include <cstdint>

namespace pennon_gui {

// One kind of X error: its code and the request it answers.
struct XErrorKind {
    std::uint8_t code = 0;
    std::uint8_t request = 0;  // the major opcode
    std::uint8_t minor = 0;
    bool operator==(const XErrorKind&) const = default;
};

// Installs the handler (once a process; later calls do nothing). Before the
// window system starts, so that its own handler hands errors on to this one.
void install_x_error_log();

// Errors of that kind the handler has seen since the start.
std::uint64_t x_errors_seen(XErrorKind kind);
// Errors of every kind.
std::uint64_t x_errors_seen();

}  // namespace pennon_gui

#pragma once
// Addresses for the system's browser or mail program rather than the
// launcher's web view or a player.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher {

// The serialised URL of an http, https or mailto address; none for any other
// scheme or a text that doesn't parse.
std::optional<std::string> outside_address(std::string_view text);
// Opens the address outside when `outside_address` allows it; silent otherwise.
void open_outside(std::string_view text);
// The same check, then "xdg-open" with the host's own library settings when
// the launcher runs on a web engine of its own (ORVEX_WEBKIT_BUNDLE), else
// GIO's default handler. Errors are ignored.
void open_url(std::string_view text);

}  // namespace pennon_launcher

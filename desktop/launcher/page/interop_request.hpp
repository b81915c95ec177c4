#pragma once
// The launcher's side of the page's messages: newline-joined lines whose
// first line is the command, each turned into an event of the loop.
#include "desktop/launcher/events/launcher_event.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher {

// The event of a message text; none when its command is unknown or a line it
// needs is missing or unreadable.
std::optional<LauncherEvent> read_page_message(std::string_view text);
// The same after checking that the sender's address has the launcher page's
// origin (none when the page's own address couldn't be parsed); every
// ignored message goes to `log_ignored_request`.
std::optional<LauncherEvent> interop_request(std::string_view sender, std::string_view text,
                                             const std::optional<std::string>& launcher_origin);

}  // namespace pennon_launcher

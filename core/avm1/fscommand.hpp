#pragma once
// A getURL whose URL starts with "fscommand:" is a command to the host: the
// rest of the URL is the command, the target its argument.
#include <optional>

#include "core/avm1/value.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_core::avm1::fscommand {

// The command after "fscommand:" (any letter case); none for other URLs.
std::optional<WStr> parse(WStr url);
// Hands the command to the player's provider; an unhandled one is logged.
void handle(WStr command, WStr argument, pennon_core::UpdateContext& ctx);

}  // namespace pennon_core::avm1::fscommand

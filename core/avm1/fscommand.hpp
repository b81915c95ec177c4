#pragma once
// getURL with "fscommand:": a command for the host, not a navigation.
#include <optional>

#include "wstr/common.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_core::avm1::fscommand {

// The command after "fscommand:" (the prefix in any letter case); none for
// any other URL.
std::optional<pennon_wstr::WStr> parse(pennon_wstr::WStr url);
// Hands the command and its argument to the host's provider; a command it
// does not handle is logged.
void handle(pennon_wstr::WStr command, pennon_wstr::WStr argument, pennon_core::UpdateContext& ctx);

}  // namespace pennon_core::avm1::fscommand

/*
 * Recognises command URLs by their prefix and passes the command on as UTF-8. `handle` expects the
 * command with the prefix already cut off, as `parse` returns it.
 */
#include "core/avm1/fscommand.hpp"

#include "base/log.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/utf8.hpp"
#include "wstr/utils.hpp"

namespace pennon_core::avm1::fscommand {

std::optional<WStr> parse(WStr url) {
    static constexpr char kPrefix[] = "fscommand:";
    constexpr uint32_t n = sizeof(kPrefix) - 1;
    // Must come before the loop, which reads the first `n` units.
    if (url.len() < n) return std::nullopt;
    for (uint32_t i = 0; i < n; ++i)
        if (pennon_wstr::utils::swf_to_lowercase(url.at(i)) != static_cast<uint16_t>(kPrefix[i])) return std::nullopt;
    // "FSCommand:quit" gives "quit"; the bare prefix gives an empty command, not none.
    return url.slice_from(n);
}

void handle(WStr command, WStr argument, pennon_core::UpdateContext& ctx) {
    const std::string c = pennon_wstr::WStrToUtf8(command).to_utf8_lossy().into_string();
    const std::string arg = pennon_wstr::WStrToUtf8(argument).to_utf8_lossy().into_string();
    if (!ctx.root.external_interface.fs_commands->on_fs_command(c, arg))
        PENNON_WARN("pennon_core::avm1::fscommand", "Unhandled FSCommand: {}", c);
}

}  // namespace pennon_core::avm1::fscommand

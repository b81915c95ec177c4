#include "core/avm1/fscommand.hpp"

#include "base/log.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core::avm1::fscommand {

std::optional<pennon_wstr::WStr> parse(pennon_wstr::WStr url) {
    static constexpr char kPrefix[] = "fscommand:";
    constexpr uint32_t n = sizeof kPrefix - 1;
    if (url.len() < n) return std::nullopt;
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t c = url.at(i);
        if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c - 'A' + 'a');
        if (c != static_cast<uint8_t>(kPrefix[i])) return std::nullopt;
    }
    return url.slice_from(n);
}

void handle(pennon_wstr::WStr command, pennon_wstr::WStr argument, pennon_core::UpdateContext& ctx) {
    const std::string cmd = pennon_wstr::WStrToUtf8(command).to_utf8_lossy().into_string();
    const std::string arg = pennon_wstr::WStrToUtf8(argument).to_utf8_lossy().into_string();
    if (!ctx.root.external_interface.invoke_fs_command(cmd, arg))
        PENNON_WARN("pennon_core::avm1::fscommand", "Unhandled FSCommand: {}", cmd);
}

}  // namespace pennon_core::avm1::fscommand

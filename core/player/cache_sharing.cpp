/*
 * Turns two optional switch texts into cache-sharing settings, keeping the parsing apart from the
 * environment lookup.
 */
#include <cstdlib>

#include "base/switches.hpp"
#include "core/player/player_settings.hpp"
#include "wstr/utf8_check.hpp"

namespace pennon_core {
namespace {

std::optional<std::string_view> utf8_env(const char* name) {
    const char* value = pennon::read_switch(name);
    if (!value) return std::nullopt;
    return std::string_view(value);
}

}  // namespace

CacheSharing CacheSharing::from_values(std::optional<std::string_view> share, std::optional<std::string_view> verify) {
    // Text that is not valid UTF-8 counts as unset.
    if (share && !pennon_wstr::is_valid_utf8(*share)) share.reset();
    if (verify && !pennon_wstr::is_valid_utf8(*verify)) verify.reset();
    CacheSharing out;
    // Only an exact "0" turns sharing off: unset, "1" and "00" all leave it on.
    out.share = !(share && *share == "0");
    // Unset keeps the member's default.
    if (verify) out.verify = *verify != "0";
    return out;
}

CacheSharing CacheSharing::from_environment() {
    return from_values(utf8_env("PENNON_CACHE_SHARE"), utf8_env("PENNON_VERIFY_CACHE_SHARE"));
}

}  // namespace pennon_core

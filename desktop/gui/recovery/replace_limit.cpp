/*
 * Reads the loss limit from the environment with a strict decimal parse, where a single character
 * out of place brings back the default.
 */
#include "desktop/gui/recovery/replace_limit.hpp"

#include <limits>

namespace pennon_gui {

std::optional<std::uint64_t> parse_replace_limit(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so value never wraps: after 1844674407370955161 a digit 5
        // still fits and a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::uint64_t replace_limit(const pennon_render_gpu::EnvLookup& env) {
    constexpr std::uint64_t kDefaultReplaceLimit = 4;
    const auto text = env("PENNON_GPU_REPLACE_LIMIT");
    if (!text) return kDefaultReplaceLimit;
    return parse_replace_limit(*text).value_or(kDefaultReplaceLimit);
}

}  // namespace pennon_gui

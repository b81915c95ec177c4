/*
 * Turns raw switch text into enums and flags for the hybrid renderer. The parsers take an optional
 * view, where none means unset, and fall back to a default on unknown words instead of failing.
 * The readers get that view from env_text, which drops text that isn't well-formed UTF-8, so a
 * garbled switch acts like an unset one.
 */
#include "render/software/hybrid/hybrid_switches.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "base/switches.hpp"
#include "base/text.hpp"

namespace pennon_render_software::hybrid {

namespace {

// Decodes each sequence: n is the count of continuation bytes after the lead byte, and cp collects
// the payload bits.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            n = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            n = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + n, so that index must exist before the loop reads
        // it.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Smallest code point for each n. The bytes C0 80 decode to 0, below 0x80, and are refused
        // as overlong; ED A0 80 gives 0xD800, a surrogate.
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

std::string_view side_name(Side side) noexcept { return side == Side::Cpu ? "Cpu" : "Gpu"; }

std::string_view route_name(Route route) noexcept {
    switch (route) {
        case Route::Auto: return "Auto";
        case Route::Cpu: return "Cpu";
        case Route::Gpu: return "Gpu";
    }
    return "Auto";
}

std::string Old::debug() const {
    return fmt::format("Old {{ timing: {}, escape: {}, return_: {}, prior: {} }}", timing, escape, return_, prior);
}

// Flags are only ever raised, so order and duplicates don't matter, and unknown or empty pieces
// change nothing. "timing, Prior" is cut at 6 and sets timing and prior.
Old Old::parse(std::optional<std::string_view> value) {
    Old out;
    if (!value) return out;
    std::string_view rest = *value;
    while (true) {
        const std::size_t cut = rest.find_first_of("+,");
        const std::string piece = pennon::ascii_lowercase(pennon::trim_ascii_space(rest.substr(0, cut)));
        const bool all = piece == "all";
        out.timing = out.timing || all || piece == "timing";
        out.escape = out.escape || all || piece == "escape";
        out.return_ = out.return_ || all || piece == "return";
        out.prior = out.prior || all || piece == "prior";
        // Tested before remove_prefix, since npos + 1 would wrap to 0 and the loop would never
        // end.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return out;
}

Old Old::from_env() { return parse(env_text("PENNON_ROUTER_OLD")); }

// The result is a view of the text read_switch returned, not a copy.
std::optional<std::string_view> env_text(const char* name) {
    const char* raw = pennon::read_switch(name);
    if (raw == nullptr) return std::nullopt;
    std::string_view text(raw);
    if (!valid_utf8(text)) return std::nullopt;
    return text;
}

// The value isn't trimmed, so " gpu" leaves the hybrid on.
bool enabled_for(std::optional<std::string_view> value) { return !value || pennon::ascii_lowercase(*value) != "gpu"; }
bool enabled() { return enabled_for(env_text("PENNON_RENDERER")); }

Route parse_route(std::optional<std::string_view> value) {
    if (!value) return Route::Auto;
    const std::string v = pennon::ascii_lowercase(*value);
    if (v == "cpu") return Route::Cpu;
    if (v == "gpu") return Route::Gpu;
    return Route::Auto;
}

ReturnMode parse_return(std::optional<std::string_view> value) {
    if (!value) return ReturnMode::Default;
    const std::string v = pennon::ascii_lowercase(pennon::trim_ascii_space(*value));
    if (v == "fits") return ReturnMode::Fits;
    if (v == "faster") return ReturnMode::Faster;
    return ReturnMode::Default;
}

// Compares the whole text: an empty value or "00" counts as on.
bool on_unless_zero(std::optional<std::string_view> value) { return !value || *value != "0"; }

}  // namespace pennon_render_software::hybrid

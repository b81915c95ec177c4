/*
 * Reads player options from a parsed TOML table, one key at a time. A missing key leaves its
 * option unset without a word; a wrong type or value also leaves it unset but adds a warning, and
 * reading goes on. The helpers share the context's key path, which each of them must leave as it
 * found it.
 */
#include "frontend-utils/player_options.hpp"

#include "frontend-utils/option_words.hpp"
#include "frontend-utils/toml_read.hpp"
#include "frontend-utils/toml_type_name.hpp"

#include <array>
#include <cmath>

namespace pennon_frontend {

namespace {

using namespace pennon_core;
using namespace option_words;

// The match is exact and case matters: "high" is found, "High" gives a warning and no value.
template <class T, std::size_t N>
std::optional<T> pick(ParseContext& cx, const std::string& word,
                      const std::array<std::pair<std::string_view, T>, N>& words) {
    for (const auto& [w, v] : words)
        if (w == word) return v;
    cx.unsupported_value(word);
    return std::nullopt;
}

// A string key mapped through `words`; an unknown word warns as written.
template <class T, std::size_t N>
std::optional<T> get_word(const toml::table& t, ParseContext& cx, std::string_view key,
                          const std::array<std::pair<std::string_view, T>, N>& words) {
    const toml::node* n = t.get(key);
    if (!n) return std::nullopt;
    // Pushed before the value is looked at, since a warning copies the path at that moment. There
    // is no return before the pop, or later warnings would carry this key too.
    cx.push_key(key);
    std::optional<T> out;
    if (auto s = as_str_or_warn(*n, cx)) out = pick(cx, *s, words);
    cx.pop_key();
    return out;
}

std::optional<bool> get_bool(const toml::table& t, ParseContext& cx, std::string_view key) {
    const toml::node* n = t.get(key);
    if (!n) return std::nullopt;
    cx.push_key(key);
    auto out = as_bool_or_warn(*n, cx);
    cx.pop_key();
    return out;
}

void read_parameters(const toml::table& t, ParseContext& cx, PlayerOptions& o) {
    const toml::node* n = t.get("parameters");
    if (!n) return;
    cx.push_key("parameters");
    if (const toml::table* p = n->as_table()) {
        for (const auto& [k, v] : *p) {
            // The name joins the path, so a bad value is reported as, say, "parameters.color".
            // That one is left out and the others are still read.
            cx.push_key(k.str());
            if (auto s = as_str_or_warn(v, cx)) o.parameters.emplace_back(std::string(k.str()), std::move(*s));
            cx.pop_key();
        }
    } else {
        cx.unexpected_type("table", toml_type_name(*n));
    }
    cx.pop_key();
}

// Negative, not-a-number and out-of-range timeouts are refused with a warning
// rather than turned into a duration that wraps.
void read_script_timeout(const toml::table& t, ParseContext& cx, PlayerOptions& o) {
    auto secs = get_float_like(t, cx, "script_timeout");
    if (!secs) return;
    // Nanoseconds in 64 bits reach about 292 years.
    if (!std::isfinite(*secs) || *secs < 0 || *secs > 9.2e9) {
        // The path is back at the table here, so the key is pushed again for this one warning.
        cx.push_key("script_timeout");
        cx.unsupported_value(fmt::format("{}", *secs));
        cx.pop_key();
        return;
    }
    // The check above keeps the product in range: 9.2e9 s is 9.2e18 ns, just under the 64-bit
    // limit of about 9.22e18. Rounding picks the nearest nanosecond, where a cast alone would cut
    // off; 2.5 gives 2500000000.
    o.script_timeout = std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(*secs * 1e9)));
}

// Versions outside a byte are refused with a warning rather than wrapped.
void read_version(const toml::table& t, ParseContext& cx, PlayerOptions& o) {
    const toml::node* n = t.get("version");
    if (!n) return;
    cx.push_key("version");
    if (auto v = as_integer_or_warn(*n, cx)) {
        // Checked while still a wide integer, because the cast keeps only the low byte and 256
        // would become 0.
        if (*v >= 0 && *v <= 255) o.version = static_cast<std::uint8_t>(*v);
        else cx.unsupported_value(fmt::format("{}", *v));
    }
    cx.pop_key();
}

}  // namespace

// The order of the reads decides the order of the warnings. `referer` and `cookie` are not read
// from the table.
PlayerOptions read_player_options(ParseContext& cx, const toml::table& t) {
    PlayerOptions o;
    read_parameters(t, cx, o);
    read_script_timeout(t, cx, o);
    o.base_url = get_url(t, cx, "base_url");
    o.quality = get_word(t, cx, "quality", quality_words);
    // The table holds plain bits, which are wrapped here. "center" has the bits 0 but is still a
    // present option, unlike a missing key.
    if (auto bits = get_word(t, cx, "align", align_words)) o.align = StageAlign{*bits};
    o.force_align = get_bool(t, cx, "force_align");
    o.scale_mode = get_word(t, cx, "scale_mode", scale_words);
    o.force_scale_mode = get_bool(t, cx, "force_scale_mode");
    o.upgrade_http_to_https = get_bool(t, cx, "upgrade_http_to_https");
    o.load_behavior = get_word(t, cx, "load_behavior", load_words);
    o.letterbox = get_word(t, cx, "letterbox", letterbox_words);
    o.spoof_url = get_url(t, cx, "spoof_url");
    read_version(t, cx, o);
    o.runtime = get_word(t, cx, "runtime", runtime_words);
    o.frame_rate = get_float_like(t, cx, "frame_rate");
    o.mock_external_interface = get_bool(t, cx, "mock_external_interface");
    return o;
}

}  // namespace pennon_frontend

/*
 * Brings a TOML document and the option values held beside it in line with a given set of options.
 * Parameters are rebuilt from nothing, then each other option goes through write(), which sets or
 * removes its key and copies the option. Enumerated values become words from the shared tables, so
 * that the reader finds them again.
 */
#include "frontend-utils/options_write.hpp"

#include "frontend-utils/option_words.hpp"

#include <algorithm>

namespace pennon_frontend {

namespace {

using namespace option_words;
using toml_edit::Value;

// Bits other than the four edges are masked off first. TOP with LEFT gives "top_left"; no edge,
// and combinations without a word such as LEFT with RIGHT, give "center". The words must match
// align_words, which the reader uses.
std::string_view align_word(StageAlign align) {
    using A = StageAlign;
    switch (align.bits & (A::TOP | A::BOTTOM | A::LEFT | A::RIGHT)) {
        case A::TOP: return "top";
        case A::BOTTOM: return "bottom";
        case A::LEFT: return "left";
        case A::RIGHT: return "right";
        case A::TOP | A::LEFT: return "top_left";
        case A::TOP | A::RIGHT: return "top_right";
        case A::BOTTOM | A::LEFT: return "bottom_left";
        case A::BOTTOM | A::RIGHT: return "bottom_right";
        default: return "center";
    }
}

Value word(std::string_view w) { return Value(std::string(w)); }

// Sets or removes `key` in the document and copies the option into the values.
template <class T, class ToValue>
void write(toml_edit::Document& doc, std::optional<T>& held, const std::optional<T>& given, std::string_view key,
           ToValue to_value) {
    // An absent option removes its key instead of leaving the old one, which would come back at
    // the next read.
    if (given) doc.set(key, to_value(*given));
    else doc.remove(key);
    held = given;
}

}  // namespace

// Only the keys named here are touched. `options` must not be the holder's own values: clearing
// the held parameters would empty the list before it is read.
void write_player_options(DocumentHolder<PlayerOptions>& holder, const PlayerOptions& options) {
    toml_edit::Document& doc = holder.document;
    PlayerOptions& held = holder.values;

    // The whole table goes first, so that parameters no longer in the options disappear. With none
    // given, no table is written.
    doc.remove("parameters");
    held.parameters.clear();
    for (const auto& [name, value] : options.parameters) {
        doc.set_in("parameters", name, Value(value));
        // The list may repeat a name, but a TOML table has each key once, so the held list
        // follows: a=1, b=2, a=3 ends as a=3, b=2, the last value in the first one's place.
        auto same = std::find_if(held.parameters.begin(), held.parameters.end(),
                                 [&](const auto& p) { return p.first == name; });
        if (same != held.parameters.end()) same->second = value;
        else held.parameters.emplace_back(name, value);
    }

    write(doc, held.script_timeout, options.script_timeout, "script_timeout", [](std::chrono::nanoseconds t) {
        // Whole seconds and the rest are converted apart, because a double holds integers exactly
        // only up to 2^53 and a long timeout in nanoseconds exceeds that. 1500000000 ns gives 1 +
        // 500000000 / 1e9 = 1.5. The value is a float even for whole seconds.
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(t);
        return Value(static_cast<double>(secs.count()) + static_cast<double>((t - secs).count()) / 1e9);
    });
    write(doc, held.base_url, options.base_url, "base_url", [](const pennon_url::Url& u) { return Value(u.href()); });
    write(doc, held.quality, options.quality, "quality", [](auto q) { return word(word_of(q, quality_words)); });
    // Not word_of: alignment is a bit set, and align_word also covers combinations that the table
    // lacks.
    write(doc, held.align, options.align, "align", [](StageAlign a) { return word(align_word(a)); });
    write(doc, held.force_align, options.force_align, "force_align", [](bool b) { return Value(b); });
    write(doc, held.scale_mode, options.scale_mode, "scale_mode", [](auto m) { return word(word_of(m, scale_words)); });
    write(doc, held.force_scale_mode, options.force_scale_mode, "force_scale_mode", [](bool b) { return Value(b); });
    write(doc, held.upgrade_http_to_https, options.upgrade_http_to_https, "upgrade_http_to_https",
          [](bool b) { return Value(b); });
    write(doc, held.load_behavior, options.load_behavior, "load_behavior",
          [](auto l) { return word(word_of(l, load_words)); });
    write(doc, held.letterbox, options.letterbox, "letterbox",
          [](auto l) { return word(word_of(l, letterbox_words)); });
    write(doc, held.spoof_url, options.spoof_url, "spoof_url",
          [](const pennon_url::Url& u) { return Value(u.href()); });
    // Widened to the 64-bit integer that TOML uses; the reader accepts 0 to 255 for this key.
    write(doc, held.version, options.version, "version",
          [](std::uint8_t v) { return Value(static_cast<std::int64_t>(v)); });
    write(doc, held.runtime, options.runtime, "runtime", [](auto r) { return word(word_of(r, runtime_words)); });
    write(doc, held.frame_rate, options.frame_rate, "frame_rate", [](double f) { return Value(f); });
    write(doc, held.mock_external_interface, options.mock_external_interface, "mock_external_interface",
          [](bool b) { return Value(b); });
}

}  // namespace pennon_frontend

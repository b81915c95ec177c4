/*
 * Replaces references in one left-to-right pass: the bytes are checked as UTF-8, next_reference
 * finds each candidate, the caller's entity function may supply its text, and decode_standard
 * handles what that declines. Replacements go to a separate string and are not scanned again, so
 * "&amp;lt;" becomes "&lt;". avm1_entity has the shape of such an entity function.
 */
#include "core/common/xml_unescape.hpp"

#include "wstr/utf8_check.hpp"
#include "wstr/utf8_encode.hpp"

namespace pennon_common::xml {

namespace {

std::optional<std::size_t> utf8_error_at(std::string_view s) {
    const std::size_t valid = pennon_wstr::utf8_valid_up_to(s);
    if (valid == s.size()) return std::nullopt;
    return valid;
}

// Only Ok has appended to the output; Zero and Invalid leave it untouched, so the caller can still
// write the match unchanged.
enum class Decode { Ok, Zero, Invalid };

// One match by the standard rules: "&name;" with a single ";" at its end.
Decode decode_standard(std::string_view m, std::string& out) {
    std::string_view name = m.substr(1, m.size() - 2);
    // The AVM2 pattern lets a match contain a second "&": "&a&lt;" is one match and stays whole,
    // its inner "&lt;" undecoded.
    if (name.find('&') != std::string_view::npos) return Decode::Invalid;
    if (name == "lt") return out += '<', Decode::Ok;
    if (name == "gt") return out += '>', Decode::Ok;
    if (name == "amp") return out += '&', Decode::Ok;
    if (name == "apos") return out += '\'', Decode::Ok;
    if (name == "quot") return out += '"', Decode::Ok;
    if (name.empty() || name[0] != '#') return Decode::Invalid;
    std::string_view digits = name.substr(1);
    std::uint32_t radix = 10;
    // Only a lowercase x selects hexadecimal here; "&#X41;" fails at the X.
    if (!digits.empty() && digits[0] == 'x') {
        radix = 16;
        digits.remove_prefix(1);
    }
    if (digits.empty()) return Decode::Invalid;
    std::uint32_t value = 0;
    for (char c : digits) {
        std::uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
        else if (radix == 16 && c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (radix == 16 && c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
        else return Decode::Invalid;
        value = value * radix + d;
        // Checking after each digit also prevents overflow: the next step reaches at most 0x10FFFF
        // * 16 + 15, which fits 32 bits.
        if (value > 0x10FFFF) return Decode::Invalid;
    }
    if (value == 0) return Decode::Zero;
    if (value >= 0xD800 && value <= 0xDFFF) return Decode::Invalid;
    pennon_wstr::push_utf8_char(out, value);
    return Decode::Ok;
}

}  // namespace

namespace {

// The next reference at or after `from`: its start and length. A linear scan:
// a backtracking pattern engine recursed once per character here, so a long
// run after a "&" in outside text overflowed the stack.
std::optional<std::pair<std::size_t, std::size_t>> next_reference(std::string_view s, std::size_t from,
                                                                  EntityPattern pattern) {
    std::size_t amp = s.find('&', from);
    while (amp != std::string_view::npos) {
        std::size_t stop = s.find_first_of(pattern == EntityPattern::Avm1 ? ";&" : ";", amp + 1);
        // With no ";" left, or under AVM1 no further "&" either, no later start could match.
        if (stop == std::string_view::npos) return std::nullopt;
        if (s[stop] == ';') return std::pair{amp, stop + 1 - amp};
        amp = stop;  // AVM1: a second "&" starts the next try
    }
    return std::nullopt;
}

}  // namespace

std::expected<std::string, Utf8Error> custom_unescape_with(std::span<const std::uint8_t> text, EntityPattern pattern,
                                                           bool nul_for_zero, const EntityFn& entity) {
    std::string_view s(reinterpret_cast<const char*>(text.data()), text.size());
    if (auto bad = utf8_error_at(s)) return std::unexpected(Utf8Error{*bad});
    std::string out;
    out.reserve(s.size());
    std::size_t last = 0;
    for (auto ref = next_reference(s, 0, pattern); ref; ref = next_reference(s, last, pattern)) {
        auto [pos, len] = *ref;
        std::string_view m = s.substr(pos, len);
        out.append(s.substr(last, pos - last));
        // Moved before the entity call, so both paths below resume copying and searching after
        // this match.
        last = pos + len;
        // An empty function goes straight to the standard rules. A returned empty string counts as
        // an answer and drops the reference.
        if (auto r = entity ? entity(m) : std::nullopt) {
            out += *r;
            continue;
        }
        switch (decode_standard(m, out)) {
            case Decode::Ok: break;
            case Decode::Zero:
                if (nul_for_zero) out += '\0';
                else out.append(m);
                break;
            case Decode::Invalid: out.append(m); break;
        }
    }
    out.append(s.substr(last));
    return out;
}

std::expected<std::string, Utf8Error> custom_unescape(std::span<const std::uint8_t> text) {
    return custom_unescape_with(text, EntityPattern::Avm2, true, nullptr);
}

std::optional<std::string> avm1_entity(std::string_view e) {
    if (e == "&nbsp;") return std::string("\xC2\xA0");
    // Four characters is the least that leaves something between "&#" and ";", so n[0] below
    // exists.
    if (e.size() < 4 || e.substr(0, 2) != "&#" || e.back() != ';') return std::nullopt;
    std::string_view n = e.substr(2, e.size() - 3);
    std::uint16_t radix = 10;
    if (n[0] == 'x' || n[0] == 'X') {
        radix = 16;
        n.remove_prefix(1);
    }
    bool negative = false;
    // The sign follows the radix mark: "&#x-41;" is read, "&#-x41;" is declined.
    if (!n.empty() && n[0] == '-') {
        negative = true;
        n.remove_prefix(1);
    }
    if (n.empty()) return std::nullopt;
    std::uint16_t value = 0;
    for (char c : n) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (radix == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (radix == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        // Wrapping at each digit equals wrapping the whole number: "&#65601;" gives 65601 - 65536
        // = 65, "A".
        value = static_cast<std::uint16_t>(value * radix + d);
    }
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    // Zero after wrapping, as in "&#65536;", yields empty text rather than a refusal, so the
    // reference disappears.
    if (value == 0) return std::string();
    // A lone surrogate has no UTF-8 form; refusing leaves the reference to the standard rules.
    if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
    std::string out;
    pennon_wstr::push_utf8_char(out, value);
    return out;
}

}  // namespace pennon_common::xml

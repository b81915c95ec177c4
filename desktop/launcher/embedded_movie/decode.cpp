/*
 * Replaces character references in one pass from left to right. Its output is not scanned again,
 * so "&amp;lt;" becomes "&lt;" and not "<". A reference that is unknown or invalid stays as
 * written.
 */
#include "desktop/launcher/embedded_movie/embedded_movie.hpp"
#include "wstr/utf8_encode.hpp"

#include <cstdint>

namespace pennon_launcher::embedded_movie {

namespace {

// Digits of `base` with one optional leading "+", as a u32; none on overflow.
std::optional<std::uint32_t> reference_number(std::string_view digits, unsigned base) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        unsigned d = 0;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so the 64-bit value can't wrap: at most 0xFFFFFFFF goes into
        // the next multiplication by 10 or 16.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The replacement of one reference name, or false to keep the "&".
bool replace_reference(std::string_view name, std::string& out) {
    if (name == "lt") return out += '<', true;
    if (name == "gt") return out += '>', true;
    if (name == "amp") return out += '&', true;
    if (name == "quot") return out += '"', true;
    if (name == "apos") return out += '\'', true;
    if (name.size() < 2 || name.front() != '#') return false;
    std::optional<std::uint32_t> cp;
    if (name[1] == 'x' || name[1] == 'X') cp = reference_number(name.substr(2), 16);
    else cp = reference_number(name.substr(1), 10);
    // Surrogates and values above 0x10FFFF are not characters that UTF-8 can carry, so their
    // references are kept as text.
    if (!cp || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return false;
    pennon_wstr::push_utf8_char(out, *cp);
    return true;
}

}  // namespace

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        // A name of at most 10 characters: ";" among the next 11.
        std::string_view reach = text.substr(i + 1, 11);
        std::size_t semi = reach.find(';');
        if (semi != std::string_view::npos && semi > 0 && replace_reference(reach.substr(0, semi), out)) {
            // The offset semi counts from after the "&", so the step covers "&", the name and ";":
            // for "&lt;" semi is 2 and i moves by 4.
            i += semi + 2;
            continue;
        }
        // Only the "&" is consumed, so that a reference starting within the text just rejected is
        // still found: "&x&lt;" gives "&x<".
        out += '&';
        ++i;
    }
    return out;
}

}  // namespace pennon_launcher::embedded_movie

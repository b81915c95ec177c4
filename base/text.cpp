/*
 * Trims white space and folds case without consulting the locale. The trims return views into the
 * caller's bytes, so the result lasts no longer than the text passed in. Unicode trimming asks
 * utf8_width whether a well-formed character is present before utf8_code decodes it, and stops at
 * the first character that is malformed or not white space.
 */
#include "base/text.hpp"

namespace pennon {

std::string_view trim_ascii_space_end(std::string_view s) noexcept {
    while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trim_ascii_space(std::string_view s) noexcept {
    while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
    return trim_ascii_space_end(s);
}

void make_ascii_lowercase(std::string& s) noexcept {
    for (char& c : s) c = to_ascii_lower(c);
}

std::string ascii_lowercase(std::string_view s) {
    std::string out(s);
    make_ascii_lowercase(out);
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    // Besides being quick, this keeps b[i] within range in the loop below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (to_ascii_lower(a[i]) != to_ascii_lower(b[i])) return false;
    return true;
}

bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t utf8_width(std::string_view s, std::size_t i) noexcept {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return 1;
    std::size_t n;
    // The smallest code point that needs n bytes. Anything lower is an overlong form: C0 A0
    // decodes to 0x20, below 0x80, and is refused.
    char32_t least;
    if ((lead & 0xE0) == 0xC0) n = 2, least = 0x80;
    else if ((lead & 0xF0) == 0xE0) n = 3, least = 0x800;
    else if ((lead & 0xF8) == 0xF0) n = 4, least = 0x10000;
    else return 0;
    // Must come before the loop, which reads up to s[i + n - 1].
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    const char32_t cp = utf8_code(s, i, n);
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

char32_t utf8_code(std::string_view s, std::size_t i, std::size_t width) noexcept {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (width <= 1) return lead;
    // The mask keeps the lead's payload bits: 0x1F for width 2, 0x0F for 3, 0x07 for 4. E2 82 AC
    // gives 0x2, then 0x82, then 0x20AC.
    char32_t cp = lead & (0x7F >> width);
    for (std::size_t k = 1; k < width; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

std::string_view trim_white_space_start(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = utf8_width(s, i);
        // The zero test comes first because utf8_code must not be given a malformed character; it
        // also keeps the loop from standing still.
        if (n == 0 || !is_white_space(utf8_code(s, i, n))) break;
        i += n;
    }
    return s.substr(i);
}

std::string_view trim_white_space_end(std::string_view s) noexcept {
    // Walk back a character at a time: at most three continuation bytes before a lead.
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        const std::size_t n = utf8_width(s, start);
        // The character must end exactly at end. In "a" C2 A0, start moves back to C2, the width 2
        // matches and both bytes go. In "a", space, A0, start lands on the space, whose width 1 is
        // not the 2 bytes spanned, so the stray byte stays.
        if (n != end - start || !is_white_space(utf8_code(s, start, n))) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim_white_space(std::string_view s) noexcept {
    return trim_white_space_end(trim_white_space_start(s));
}

}  // namespace pennon

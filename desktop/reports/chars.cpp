/*
 * Walks UTF-8 text character by character for counting, cutting and repairing. A byte that starts
 * no valid character counts as one character everywhere, so count, first and last agree on broken
 * text too.
 */
#include "desktop/reports/chars.hpp"

#include "base/text.hpp"

namespace pennon_reports::chars {

std::size_t width_at(std::string_view s, std::size_t i) {
    // A width of 0 marks an invalid byte; turning it into 1 keeps the loops below moving forward.
    std::size_t n = pennon::utf8_width(s, i);
    return n == 0 ? 1 : n;
}

char32_t code_at(std::string_view s, std::size_t i) {
    std::size_t n = pennon::utf8_width(s, i);
    return n == 0 ? 0xFFFD : pennon::utf8_code(s, i, n);
}

std::size_t count(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += width_at(s, i)) ++n;
    return n;
}

std::string_view first(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    for (; i < s.size() && n > 0; --n) i += width_at(s, i);
    return s.substr(0, i);
}

std::string_view last(std::string_view s, std::size_t n) {
    std::size_t total = count(s);
    if (n >= total) return s;
    // Skips from the front: for "aéb" and n = 2, one of three characters is skipped and "éb" is
    // left.
    std::size_t skip = total - n, i = 0;
    for (; skip > 0; --skip) i += width_at(s, i);
    return s.substr(i);
}

std::string lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Runs of ASCII copy straight through.
        std::size_t j = i;
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
        out.append(bytes.substr(i, j - i));
        i = j;
        if (i >= bytes.size()) break;
        std::size_t n = pennon::utf8_width(bytes, i);
        if (n == 0) {
            // U+FFFD in UTF-8, written once for each byte that starts no valid character.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace pennon_reports::chars

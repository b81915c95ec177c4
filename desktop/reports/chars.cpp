#include "desktop/reports/chars.hpp"

namespace pennon_reports::chars {

namespace {

// Length of a valid UTF-8 sequence at `i`, 0 when it is not one.
std::size_t valid_width(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    std::size_t n;
    char32_t min;
    if ((b >> 5) == 6) n = 2, min = 0x80;
    else if ((b >> 4) == 14) n = 3, min = 0x800;
    else if ((b >> 3) == 30) n = 4, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    char32_t cp = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::size_t width_at(std::string_view s, std::size_t i) {
    std::size_t n = valid_width(s, i);
    return n == 0 ? 1 : n;
}

char32_t code_at(std::string_view s, std::size_t i) {
    std::size_t n = valid_width(s, i);
    auto b = static_cast<unsigned char>(s[i]);
    if (n <= 1) return n == 0 ? 0xFFFD : b;
    char32_t cp = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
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
    std::size_t skip = total - n, i = 0;
    for (; skip > 0; --skip) i += width_at(s, i);
    return s.substr(i);
}

bool is_white(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_end(std::string_view s) {
    // Walk back character by character; a stray byte is not white space.
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (valid_width(s, start) != end - start) break;
        if (!is_white(code_at(s, start))) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && is_white(code_at(s, i))) i += width_at(s, i);
    return trim_end(s.substr(i));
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
        std::size_t n = valid_width(bytes, i);
        if (n == 0) {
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

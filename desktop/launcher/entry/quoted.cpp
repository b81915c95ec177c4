#include "desktop/launcher/entry/quoted.hpp"

#include <fmt/format.h>

namespace pennon_launcher {

namespace {

// Characters that show nothing of themselves: controls, separators, format
// characters, and what can't be read as UTF-8 (given as U+FFFD).
bool quoted_prints(char32_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false;
    if (c == 0xad || c == 0x061c || c == 0x180e || c == 0xfeff) return false;
    if (c >= 0x200b && c <= 0x200f) return false;
    if (c >= 0x2028 && c <= 0x202e) return false;
    if (c >= 0x2060 && c <= 0x206f) return false;
    if (c >= 0xfff9 && c <= 0xfffb) return false;
    if (c >= 0xe000 && c <= 0xf8ff) return false;
    if ((c & 0xfffe) == 0xfffe) return false;
    if (c >= 0xe0000) return false;
    return true;
}

// One UTF-8 sequence at `i`; U+FFFD and one byte for a broken one.
char32_t quoted_next(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return 0xfffd;
    }
    char32_t c = len == 1 ? b : b & (0x7f >> len);
    for (int k = 1; k < len; ++k) {
        auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n & 0xc0) != 0x80) {
            ++i;
            return 0xfffd;
        }
        c = (c << 6) | (n & 0x3f);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[len] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        ++i;
        return 0xfffd;
    }
    i += static_cast<std::size_t>(len);
    return c;
}

}  // namespace

std::string quoted_literal(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t start = i;
        char32_t c = quoted_next(text, i);
        switch (c) {
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case 0:
                // "\0" before a digit would read as an octal escape (a syntax
                // error in strict code).
                out += i < text.size() && text[i] >= '0' && text[i] <= '9' ? "\\u{0}" : "\\0";
                continue;
            default: break;
        }
        bool broken = c == 0xfffd && text.substr(start, i - start) != "\xef\xbf\xbd";
        if (broken || !quoted_prints(c)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
        else out.append(text.substr(start, i - start));
    }
    return out + "\"";
}

}  // namespace pennon_launcher

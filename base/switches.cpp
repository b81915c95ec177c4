#include "base/switches.hpp"

#include "base/log.hpp"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pennon {

namespace {

// Both memos are never emptied and never destroyed (threads may ask late).
struct Memo {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> switches;
    std::vector<std::pair<std::string, std::optional<bool>>> flags;
};

Memo& memo() {
    static auto* m = new Memo;
    return *m;
}

std::optional<std::string_view> read_env(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

// Decodes one UTF-8 character at s[i]; returns its length, 0 when malformed.
std::size_t utf8_char(std::string_view s, std::size_t i, char32_t& out) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    std::size_t len;
    char32_t cp;
    if (c < 0x80) return out = c, 1;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
    else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

// Unicode White_Space.
bool is_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::optional<bool> parse_flag(std::optional<std::string_view> value) {
    if (!value) return std::nullopt;
    std::string_view s = *value;
    // Decode once: reject text that isn't UTF-8 and find the trimmed span.
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t len = utf8_char(s, i, cp);
        if (len == 0) return std::nullopt;
        if (!is_space(cp)) {
            if (first == s.size()) first = i;
            last = i + len;
        }
        i += len;
    }
    std::string_view t = first == s.size() ? std::string_view() : s.substr(first, last - first);
    if (t == "1" || t == "on" || t == "true") return true;
    if (t == "0" || t == "off" || t == "false") return false;
    return std::nullopt;
}

bool switch_on(std::string_view name) {
    Memo& m = memo();
    std::lock_guard lock(m.mutex);
    for (const auto& [n, v] : m.switches)
        if (n == name) return v;
    auto value = read_env(name);
    bool on = !(value && *value == "0");
    // Logging under the lock is fine: nothing on that path asks for a switch.
    if (!on) PENNON_WARN("pennon::switches", "{}=0: off", name);
    m.switches.emplace_back(std::string(name), on);
    return on;
}

std::optional<bool> env_flag(std::string_view name) {
    Memo& m = memo();
    std::lock_guard lock(m.mutex);
    for (const auto& [n, v] : m.flags)
        if (n == name) return v;
    auto flag = parse_flag(read_env(name));
    m.flags.emplace_back(std::string(name), flag);
    return flag;
}

}  // namespace pennon

/*
 * Finds named fields in a note's text and converts their values both ways. Parsing is all or
 * nothing: a value with anything left over, such as "12 " or "1.5x", gives none instead of a
 * partial number. GpuNote::parse relies on this to turn away damaged notes.
 */
#include "render/software/hybrid/notes/note_text.hpp"

#include <charconv>
#include <limits>
#include <system_error>

namespace pennon_render_software::hybrid::note_text {

namespace {

template <typename T>
std::optional<T> note_unsigned(std::string_view value) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    T out = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const T digit = static_cast<T>(c - '0');
        // Checks before multiplying, so out never overflows. For 32 bits, 429496729 followed by 5
        // passes and gives 4294967295; followed by 6 the limit is 429496728, and the value is
        // refused.
        if (out > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
        out = static_cast<T>(out * 10 + digit);
    }
    return out;
}

template <typename T>
std::optional<T> note_float(std::string_view value) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    // from_chars takes no sign after the "+" we allow.
    if (value.empty() || value.front() == '+') return std::nullopt;
    T out{};
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return out;
}

template <typename T>
std::string note_shortest(T value) {
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back as the same value,
    // whatever the locale, so a number doesn't drift as a note is rewritten.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

}  // namespace

std::optional<std::string_view> field(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The "=" must follow the name directly, so asking for "gpu" passes over "gpu_ms=3". The
        // first matching line wins, and its value may be empty.
        if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
            return line.substr(name.size() + 1);
        }
        // The last line counts even without a line break at its end.
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> parse_u32(std::string_view value) { return note_unsigned<std::uint32_t>(value); }
std::optional<std::uint64_t> parse_u64(std::string_view value) { return note_unsigned<std::uint64_t>(value); }
std::optional<float> parse_f32(std::string_view value) { return note_float<float>(value); }
std::optional<double> parse_f64(std::string_view value) { return note_float<double>(value); }
std::string shortest(float value) { return note_shortest(value); }
std::string shortest(double value) { return note_shortest(value); }

// Fields end at a line break, so one inside a key would cut it short when read back, and it would
// no longer equal the key it is compared with. Each is replaced by one space, and nothing is
// trimmed.
std::string clean_key(std::string_view key) {
    std::string out(key);
    for (char& c : out) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

}  // namespace pennon_render_software::hybrid::note_text

/*
 * Formats sizes and times and cleans error texts for one-line output. Both cleaning functions
 * first split the text into characters, so neither blanking nor cutting can divide a valid UTF-8
 * letter.
 */
#include "frontend-utils/socket_end/texts.hpp"

#include <fmt/format.h>

#include <vector>

namespace pennon_socket_end {
namespace {

// Unicode scalar values of a UTF-8 text, each as its bytes; bytes that are not
// UTF-8 stand alone.
std::vector<std::string> socket_text_chars(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length. A sequence cut off by the end of the text, or
        // with a wrong continuation byte, falls back to one byte, so the loop always advances.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + n > text.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool socket_text_is_control(const std::string& ch) {
    if (ch.size() == 1) {
        const auto b = static_cast<unsigned char>(ch[0]);
        return b < 0x20 || b == 0x7F;
    }
    // U+0080 to U+009F are C2 80 to C2 9F.
    return ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xC2 && static_cast<unsigned char>(ch[1]) <= 0x9F;
}

}  // namespace

std::string size_text(std::uint64_t b) {
    if (b < 1024) return fmt::format("{} B", b);
    // Exact halves round to even: 2560 bytes are 2.5 KB and print as "2 KB".
    if (b < 1048576) return fmt::format("{:.0f} KB", static_cast<double>(b) / 1024.0);
    return fmt::format("{:.1f} MB", static_cast<double>(b) / 1048576.0);
}

std::string rtt_text(std::uint64_t m) {
    if (m < 10000) return fmt::format("{:.1f} ms", static_cast<double>(m) / 1000.0);
    // Adding 500 rounds to the nearest millisecond: 10499 gives 10 and 10500 gives 11.
    return fmt::format("{} ms", (m + 500) / 1000);
}

std::string error_words(std::string text) {
    auto chars = socket_text_chars(text);
    for (auto& c : chars)
        if (socket_text_is_control(c)) c = " ";
    std::string out;
    if (chars.size() <= 120) {
        for (auto& c : chars) out += c;
        return out;
    }
    // Runs only above 120 characters, so the 90 at the front and the 25 at the back never overlap.
    for (std::size_t i = 0; i < 90; ++i) out += chars[i];
    out += "...";
    for (std::size_t i = chars.size() - 25; i < chars.size(); ++i) out += chars[i];
    return out;
}

std::string without_controls(const std::string& text, std::size_t keep) {
    std::string out;
    std::size_t kept = 0;
    for (auto& c : socket_text_chars(text)) {
        // Skipped before counting, so controls use up none of `keep`.
        if (socket_text_is_control(c)) continue;
        if (kept++ == keep) break;
        out += c;
    }
    return out;
}

std::string seconds_text(double seconds) { return fmt::format("{}", static_cast<float>(seconds)); }

}  // namespace pennon_socket_end

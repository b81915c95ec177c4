/*
 * Builds JSON string literals byte by byte; a range of wide text is first cut out and converted to
 * UTF-8.
 */
#include "core/debug_ui/quoted_text.hpp"

#include <fmt/format.h>

#include "wstr/utf8.hpp"

namespace pennon_debug_ui {

std::string json_quoted(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    for (const char ch : utf8) {
        // Unsigned, because where char is signed the bytes of multibyte characters would compare
        // below 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) out += fmt::format("\\u{:04x}", c);
                else out.push_back(ch);
        }
    }
    out.push_back('"');
    return out;
}

std::string quoted_piece(pennon_wstr::WStr text, std::size_t start, std::size_t end) {
    // Tested before the casts to 32 bits, which could turn a huge offset into one that looks
    // valid.
    if (start > end || end > text.len()) return json_quoted("");
    const auto piece = text.slice(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
    return json_quoted(pennon_wstr::WStrToUtf8(piece).to_utf8_lossy().into_string());
}

}  // namespace pennon_debug_ui

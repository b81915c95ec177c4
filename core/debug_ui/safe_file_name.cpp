/*
 * Copies a name byte by byte, leaving out slashes and control characters.
 */
#include "core/debug_ui/safe_file_name.hpp"

namespace pennon_debug_ui {

std::string safe_file_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '/') continue;
        // U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (c == 0xc2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            // C2 85 is dropped as a pair, while C2 A9 fails this test and both its bytes are
            // copied.
            if (next >= 0x80 && next <= 0x9f) {
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace pennon_debug_ui

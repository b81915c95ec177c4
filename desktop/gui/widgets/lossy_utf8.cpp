/*
 * Copies the input one valid UTF-8 sequence at a time, with utf8_sequence_at giving each length,
 * and replaces the bytes that fit none.
 */
#include "desktop/gui/widgets/lossy_utf8.hpp"

#include <cstdint>

namespace pennon_gui {

namespace {

// The length of the valid sequence at `at`, 0 when none starts there.
std::size_t utf8_sequence_at(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::uint8_t b = byte(at);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out, as they could only start overlong forms; the raised `lo` for E0 and
    // F0 bars the longer ones, and `hi` for F4 stops at U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Checked before the later bytes are read, so a sequence cut off by the end counts as invalid.
    if (at + n > s.size()) return 0;
    if (byte(at + 1) < lo || byte(at + 1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = utf8_sequence_at(bytes, i);
        if (n == 0) {
            // Only one byte is skipped, so a cut-off E2 82 at the end gives two replacement
            // characters.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace pennon_gui

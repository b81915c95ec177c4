#include "lso/utf8.hpp"

namespace lso_codec {

// Walks the text one character at a time: the lead byte fixes the length and the range allowed for
// the second byte, and later bytes need only be 80 to BF. Empty text is valid.
bool valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t n = bytes.size(), i = 0;
    while (i < n) {
        std::uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        // The narrowed ranges refuse overlong forms (E0 80 80), surrogates (ED A0 80 would be
        // U+D800) and values past the limit (F4 90 80 80 would be U+110000).
        std::uint8_t lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b == 0xE0) len = 3, lo = 0xA0;
        else if (b >= 0xE1 && b <= 0xEC) len = 3;
        else if (b == 0xED) len = 3, hi = 0x9F;
        else if (b >= 0xEE && b <= 0xEF) len = 3;
        else if (b == 0xF0) len = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) len = 4;
        else if (b == 0xF4) len = 4, hi = 0x8F;
        else return false;
        // Must come before the reads below, which would otherwise run past the end of a cut
        // character.
        if (n - i < len) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace lso_codec

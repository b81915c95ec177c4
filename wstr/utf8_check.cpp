#include "wstr/utf8_check.hpp"

#include <cstdint>
#include <cstring>

namespace pennon_wstr {

Utf8Step utf8_step(std::string_view bytes, std::size_t at) noexcept {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    const std::uint8_t c = p[at];
    if (c < 0x80) return {1, 0};
    // The second byte's range depends on the lead (this is what rules out
    // overlong forms, surrogates and values past U+10FFFF); later ones are 80..BF.
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) need = 1;
    else if (c == 0xE0) need = 2, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) need = 2;
    else if (c == 0xED) need = 2, hi = 0x9F;
    else if (c == 0xF0) need = 3, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) need = 3;
    else if (c == 0xF4) need = 3, hi = 0x8F;
    else return {0, 1};
    std::size_t got = 0;
    while (got < need && at + 1 + got < n) {
        const std::uint8_t b = p[at + 1 + got];
        if (b < (got == 0 ? lo : 0x80) || b > (got == 0 ? hi : 0xBF)) break;
        ++got;
    }
    if (got == need) return {need + 1, 0};
    return {0, got + 1};
}

std::size_t utf8_valid_up_to(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Eight bytes at a time while all of them are ASCII.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            if (w & 0x8080808080808080ull) break;
        }
        while (i < n && p[i] < 0x80) ++i;
        if (i >= n) break;
        const Utf8Step step = utf8_step(bytes, i);
        if (step.valid == 0) return i;
        i += step.valid;
    }
    return n;
}

}  // namespace pennon_wstr

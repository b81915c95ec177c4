#include "swf/adler32.hpp"

namespace swf::inflate {

namespace {

constexpr std::uint32_t kBase = 65521;
// The most bytes whose sums can't pass 32 bits before the modulo.
constexpr std::size_t kMostBeforeModulo = 5552;

}  // namespace

std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
    std::uint32_t a = adler & 0xFFFF;
    std::uint32_t b = adler >> 16;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        std::size_t n = left < kMostBeforeModulo ? left : kMostBeforeModulo;
        left -= n;
        // Eight bytes at a time: b gains 8a and the bytes weighted 8 down to
        // 1, so the sums of a step don't wait on one another.
        while (n >= 8) {
            const std::uint32_t x0 = p[0], x1 = p[1], x2 = p[2], x3 = p[3];
            const std::uint32_t x4 = p[4], x5 = p[5], x6 = p[6], x7 = p[7];
            b += 8 * a + 8 * x0 + 7 * x1 + 6 * x2 + 5 * x3 + 4 * x4 + 3 * x5 + 2 * x6 + x7;
            a += x0 + x1 + x2 + x3 + x4 + x5 + x6 + x7;
            p += 8;
            n -= 8;
        }
        while (n > 0) {
            a += *p++;
            b += a;
            --n;
        }
        a %= kBase;
        b %= kBase;
    }
    return a | (b << 16);
}

}  // namespace swf::inflate

#pragma once
// Pixels of a BitmapData: premultiplied, bytes R, G, B, A in memory (the RGBA8
// layout the renderer takes and gives back). Script colours are straight ARGB.
#include <array>
#include <cstdint>

#include "memory/admission.hpp"

namespace pennon_bitmap {

using Color = pennon_memory::admission::Pixel;

// 16.16 reciprocals of alpha used to make pixels straight; entry 0 is 0.
const std::array<std::uint32_t, 256>& reciprocal_table();

// A straight ARGB colour written into a bitmap: an opaque bitmap forces alpha 255.
Color premultiply(std::uint32_t argb, bool transparency);
// One premultiplied channel at alpha a back to straight (low 8 bits kept).
inline std::uint8_t unpremultiply_channel(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((reciprocal_table()[a] * std::uint32_t{c} + 32768u) >> 16);
}
// The pixel as straight channels (alpha kept).
Color unpremultiply(Color c);
// Straight channels premultiplied with `a`: (c * a + 127) / 255.
inline std::uint8_t premultiply_channel(std::uint32_t c, std::uint32_t a) {
    return static_cast<std::uint8_t>((c * a + 127u) / 255u);
}
// Straight channels as an ARGB number.
inline std::uint32_t to_argb(Color straight) {
    return std::uint32_t{straight.a} << 24 | std::uint32_t{straight.r} << 16 | std::uint32_t{straight.g} << 8 |
           straight.b;
}

// Whether a movie of this SWF version may make a bitmap of this size.
bool allows_size(std::uint8_t swf_version, std::uint32_t width, std::uint32_t height);

}  // namespace pennon_bitmap

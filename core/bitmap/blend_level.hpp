#pragma once
// Per-level bodies of the source-over blend of premultiplied rows (internal).
// Each pixel: every byte d becomes s + ((d * (256 - sa)) >> 8), kept to 8 bits;
// with `opaque` the alpha byte then becomes 255.
#include <cstddef>
#include <cstdint>

namespace pennon_bitmap {
namespace fallback {
void blend_row(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels, bool opaque);
}
namespace sse42 {
void blend_row(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels, bool opaque);
}
namespace avx2 {
void blend_row(std::uint8_t* dst, const std::uint8_t* src, std::size_t pixels, bool opaque);
}
}  // namespace pennon_bitmap

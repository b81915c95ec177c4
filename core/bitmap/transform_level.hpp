#pragma once
// Per-level bodies of the colour transform of premultiplied rows (internal).
// Each pixel of alpha 0 stays; others are made straight through the reciprocal
// table, each channel becomes clamp(floor(c * mult / 256) + add, 0, 255), and
// the colour is premultiplied again with the new alpha (255 when opaque).
// `params` holds the multipliers r, g, b, a then the adds r, g, b, a, each
// within +-2^22 (wider values take the scalar path).
#include <cstddef>
#include <cstdint>

namespace pennon_bitmap {
namespace fallback {
void transform_row(std::uint8_t* px, std::size_t pixels, const std::int32_t* params, bool transparent,
                   const std::uint32_t* table);
}
namespace sse42 {
void transform_row(std::uint8_t* px, std::size_t pixels, const std::int32_t* params, bool transparent,
                   const std::uint32_t* table);
}
namespace avx2 {
void transform_row(std::uint8_t* px, std::size_t pixels, const std::int32_t* params, bool transparent,
                   const std::uint32_t* table);
}
}  // namespace pennon_bitmap
